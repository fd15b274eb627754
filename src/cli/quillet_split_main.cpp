// SPDX-License-Identifier: GPL-3.0-or-later
// quillet-split: the splitting engine on the command line. Each FILE is probed, cut by the
// same rule with the same profile database as the window uses, and the clips are reported.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_names.h"
#include "cli/cli_options.h"
#include "cli/cli_reporter.h"
#include "cli/exact_cut_note.h"
#include "cli/plan_commands.h"
#include "cli/profile_lookup.h"
#include "core/database_key.h"
#include "core/format_text.h"
#include "core/paths.h"
#include "core/profile_database.h"
#include "core/program_layout.h"
#include "core/copy_cut_mode.h"
#include "engine/cut_list.h"
#include "engine/job_record.h"
#include "media/av_log_capture.h"
#include "media/media_probe.h"
#include "engine/message_pump.h"
#include "engine/plan_json.h"
#include "engine/progress_display.h"
#include "engine/split_job.h"
#include "engine/tool_runner.h"
#include "media/chapters.h"
#include "media/cut_points.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/private_folder.h"

namespace {

using namespace quillet;
using media::kProbeBasic;
using media::MediaFacts;
using media::ProbeMedia;

// Runs the whole command: it parses the options, decodes the profile database, builds one pattern
// job and copies it for each FILE, filling in what the probe found. A file then has its cut points
// listed, its cuts exported, its plan printed or its clips made by the driver; with --from-plan a
// single unit is made instead. This flag is set by the signal handler and polled by the probe, the
// cut point search, the pump's hook and the file loop, so a stop passes through the normal
// reporting. The counts of done, failed and stopped files decide the exit status.
std::atomic<bool> g_stopRequested{false};

// Sets a flag and nothing more, because very little may be done inside a signal handler; the real
// work of stopping happens where the flag is polled.
void OnStopSignal(int) { g_stopRequested = true; }

using cli::kExitDone;
using cli::kExitFailed;
using cli::kExitStopped;
using cli::kExitTemporary;
using cli::kExitUsage;
using cli::kJsonSchema;

// The result ends in a slash so that a file name can be appended directly. With /home/u/work as
// the current folder, "../out" gives "/home/u/out/" and an empty string gives "/home/u/work/".
std::string AbsoluteFolder(const std::string& folder) {
  std::error_code ignored;
  std::string path = std::filesystem::absolute(folder.empty() ? "." : folder, ignored)
                         .lexically_normal()
                         .string();
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Why `file` cannot be split before it is even read: gone, or not a regular file. Empty when
// it is one.
std::string NotARegularFile(const std::string& file) {
  // Follows symbolic links, so a link to a regular file is accepted.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return "cannot read this video: " + std::string(std::strerror(errno));
  }
  if (S_ISREG(info.st_mode)) return {};
  const char* what = S_ISDIR(info.st_mode)    ? "a folder"
                     : S_ISFIFO(info.st_mode) ? "a pipe"
                     : S_ISSOCK(info.st_mode) ? "a socket"
                                              : "a device";
  return std::string("cannot split this: it is ") + what + ", not a video file";
}

// A stop is kept apart from a failure because main counts the two separately and FindPoints shows
// no message for a stop.
enum class CutPointOutcome { kFound, kFailed, kStopped };

// Finds the cut points of the job's range: listed when --list-cut-points asks, else the job
// cuts at them.
CutPointOutcome FindPoints(Job& job, const cli::CliOptions& options, cli::CliReporter& reporter) {
  media::CutPointSearch search;
  search.path = job.sourcePath;
  search.kinds = options.splitAt;
  search.from = job.markStart;
  search.to = job.markEnd;
  search.settings = options.cutPointSettings;
  const auto begun = std::chrono::steady_clock::now();
  // Starts one second in the past so that the first progress report passes the 200 ms test below.
  auto shown = begun - std::chrono::seconds(1);
  search.progress = [&](double fraction) {
    const auto now = std::chrono::steady_clock::now();
    // Limits the display to about five updates a second, but lets the final 1.0 through however
    // soon it comes.
    if (now - shown < std::chrono::milliseconds(200) && fraction < 1.0) return;
    shown = now;
    reporter.ShowSearch(fraction, std::chrono::duration<double>(now - begun).count());
  };
  // Lost output ends the search too, since its result could no longer be reported.
  search.stopRequested = [&reporter] { return g_stopRequested.load() || reporter.OutputLost(); };
  const media::CutPointResult result = media::FindCutPoints(search);
  // Comes before the outcome is examined, so it is reached on success, failure and stop alike.
  reporter.JobEnded();
  if (result.stopped) return CutPointOutcome::kStopped;
  if (!result.ok) {
    reporter.ShowMessage("cannot look for cut points: " + result.error, "", MessageButtons::kOk);
    return CutPointOutcome::kFailed;
  }
  // Replaces earlier cut times instead of adding to them. The times are stored even when they are
  // only being listed; main then goes on to the next file without cutting.
  job.cutTimes.clear();
  for (const media::CutPoint& point : result.points) {
    if (options.listCutPoints) reporter.CutPointFound(point);
    job.cutTimes.push_back(point.seconds);
  }
  return CutPointOutcome::kFound;
}

// The planned clips' ranges as a cut list at `path`, in the format its extension names. A
// file already there is kept as it is.
bool ExportCuts(const Job& job, const std::string& path, std::string& error) {
  // Includes the dot and keeps its letter case, so ".CSV" is refused. An unknown extension returns
  // before the file is created and leaves nothing behind.
  const std::string extension = std::filesystem::path(path).extension().string();
  const SplitRequest request = job.Request();
  std::vector<Segment> clips;
  const int count = CountClips(request);
  for (int i = 0; i < count; ++i) {
    const ClipJob clip = PlanClip(request, count, i, 0.0);
    std::string name;
    // A segment cut into several clips numbers them from 1: "Intro" with three clips gives "Intro
    // 1", "Intro 2" and "Intro 3", while a single clip stays "Intro". A negative segment index or
    // an unnamed segment leaves the name empty.
    if (const SegmentClip at = SegmentOfClip(request, i); at.segment >= 0) {
      name = request.segments[static_cast<std::size_t>(at.segment)].name;
      if (!name.empty() && at.count > 1) name += FormatText(" %d", at.index + 1);
    }
    // A cut list holds start and end, while a planned clip has start and length: 10 s with a
    // length of 5 s is written as 10 to 15.
    clips.push_back({clip.startSeconds, clip.startSeconds + clip.lengthSeconds, name});
  }
  std::string text;
  if (extension == ".csv") {
    text = WriteCutList(clips, CutListFormat::kCsv);
  } else if (extension == ".txt" || extension == ".tsv") {
    text = WriteCutList(clips, CutListFormat::kLabelTrack);
  } else if (extension == ".chapters") {
    text = WriteCutList(clips, CutListFormat::kChapterLines);
  } else if (extension == ".xml") {
    text = WriteMatroskaChapters(clips);
  } else {
    error = "--export-cuts writes .csv, .txt, .tsv, .chapters or .xml, not " + path;
    return false;
  }
  // O_EXCL makes the test for an existing file and the creation one step, so a file that appears
  // in between is not overwritten. O_NOFOLLOW refuses a symbolic link at that name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Saved before close, which may set errno itself. The message uses this value when the write
  // failed and close's own when only close failed.
  const int writeError = errno;
  // close stands first so that it runs even after a failed write, and its result counts because
  // some file systems report a write error only then. The partial file is removed, or O_EXCL would
  // refuse the next try.
  if (::close(fd) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(written ? errno : writeError);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// The segments for a video of `duration` seconds: the cut list's, then --segment's, each
// inside the video.
bool SegmentsFor(const cli::CliOptions& options, const std::string& file,
                 const std::string& cutList, double duration, std::vector<Segment>& segments,
                 std::string& error) {
  segments.clear();
  // Chapters stand alone: this branch returns before the cut list and the --segment ranges are
  // looked at.
  if (options.atChapters) {
    std::vector<Segment> chapters;
    if (!media::ReadChapters(file, chapters, error)) return false;
    if (chapters.empty()) {
      error = "it has no chapters to split at";
      return false;
    }
    const int count = static_cast<int>(chapters.size());
    // A last chapter of 0 means up to the end.
    const int last = options.lastChapter > 0 ? options.lastChapter : count;
    if (options.firstChapter > count || last > count) {
      error = FormatText("it has %d chapter%s: --at-chapters=%d-%d asks for more", count,
                         count == 1 ? "" : "s", options.firstChapter, last);
      return false;
    }
    // Chapter numbers start at 1 and the end iterator is exclusive: with 8 chapters, 3-5 copies
    // from offset 2 up to offset 5, which gives chapters 3, 4 and 5.
    segments.assign(chapters.begin() + (options.firstChapter - 1), chapters.begin() + last);
    return true;
  }
  if (!options.segmentsFrom.empty() &&
      !ReadCutList(cutList, duration, segments, error)) {
    error = options.segmentsFrom + ", " + error;
    return false;
  }
  for (const Segment& segment : options.segments) {
    // Half a millisecond of slack lets a user type the length as shown with three decimals. A
    // video of 12.3456 s shows as 12.346, which passes, while 12.347 is refused.
    if (segment.end > duration + 0.0005) {
      error = FormatText("--segment %.3f-%.3f ends after the video's end at %.3f s",
                         segment.start, segment.end, duration);
      return false;
    }
    segments.push_back(segment);
  }
  return true;
}

// For reasons that end the whole run, not just one FILE; these go straight to standard error,
// without the reporter.
int Fail(const std::string& text) {
  std::fprintf(stderr, "quillet-split: %s\n", text.c_str());
  return kExitFailed;
}

}  // namespace

// Whatever would fail for the whole run is settled before the first FILE is touched: options,
// private folder, database, profile, choices and cut list. Help and version are answered before
// the database is opened, so they work without it.
int main(int argc, char** argv) {
  // The library's warnings while a file is read become reasons, not lines on a terminal.
  media::InstallAvLogCapture();
  cli::CliOptions options;
  std::string error;
  if (!cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "quillet-split: %s\n\n%s", error.c_str(), cli::UsageText().c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(cli::UsageText().c_str(), stdout);
    return kExitDone;
  }
  if (options.version) {
    std::fputs("quillet-split " QUILLET_VERSION "\n", stdout);
    return kExitDone;
  }

  // An installed copy keeps its tools under lib/ and its data under share/; a build folder
  // keeps both beside the program.
  const ProgramLayout layout =
      ResolveProgramLayout(GetModuleFolder(), platform::UserConfigFolder());
  const std::string& moduleFolder = layout.toolFolder;
  LoadAppNames(layout.dataFolder);
  std::string privateProblem;
  // Must come before the database is decoded and the runner is built, as both are given this
  // folder.
  const std::string privateFolder = platform::PrivateFolder(GetTempFolder(), &privateProblem);
  if (privateFolder.empty()) return Fail(privateProblem);

  ProfileTable table;
  std::vector<std::string> profileNames;
  const DecodedDatabase decoded =
      DecodeProfileDatabase(layout.dataFolder, privateFolder, kDatabaseKey, profileNames, table);
  if (decoded.result != ScrambleResult::kDone) {
    return Fail("cannot read the profile database " + decoded.databasePath);
  }
  // Both listings need the decoded table but no profile to split with, so they return before
  // --profile is looked up.
  if (options.listProfiles) {
    cli::ListProfiles(table, static_cast<int>(profileNames.size()), options.json, std::cout);
    return kExitDone;
  }
  if (!options.listChoices.empty()) {
    const int index =
        cli::FindProfile(table, static_cast<int>(profileNames.size()), options.listChoices);
    if (index < 0) {
      return Fail("no profile named " + options.listChoices + " (see --list-profiles)");
    }
    cli::ListChoices(*table.ProfileAt(index), options.json, std::cout);
    return kExitDone;
  }
  const int profileIndex =
      cli::FindProfile(table, static_cast<int>(profileNames.size()), options.profile);
  if (profileIndex < 0) {
    return Fail("no profile named " + options.profile + " (see --list-profiles)");
  }
  // Holds what is the same for each FILE. The loop works on a copy, so an aspect, marks or cut
  // times set for one file do not carry over to the next.
  Job pattern;
  pattern.profileIndex = profileIndex;
  pattern.profile = std::make_shared<const OutputProfile>(*table.ProfileAt(profileIndex));
  // The profile's first entries unless --set says otherwise; the window's saved choices are
  // the window's, so a script gives the same clips whoever runs it.
  pattern.choice = ProfileChoice{};
  if (!cli::ApplyChoices(*pattern.profile, options.choices, pattern.choice, error)) {
    return Fail(error);
  }
  if (options.cut == "keyframe") {
    pattern.choice.copy_cut = static_cast<int>(CopyCutMode::kKeyFrame);
  }
  // Exact asked for by name fails where it cannot be done; left unsaid, the cut falls back to
  // key frames with a line that says so.
  pattern.exactCutFallback =
      options.cut == "exact" ? ExactCutFallback::kRefuse : ExactCutFallback::kKeyFrame;
  pattern.decodeEngine = 1;  // reading it needs no system decoder: ffmpeg reads what libav reads
  pattern.split.mode = options.mode;
  // The one number from the command line goes into all three fields; the mode set above tells
  // which of them applies.
  pattern.split.clips = pattern.split.seconds = pattern.split.megabytes = options.modeValue;
  pattern.split.fractionalSeconds = true;
  pattern.outputFolder = AbsoluteFolder(options.outputFolder);
  pattern.discLabel = options.discLabel;
  // hardware_concurrency may return 0 when the number is not known, so at least one tool is
  // allowed.
  pattern.parallelTools = options.jobs > 0
                              ? options.jobs
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  std::string cutList;
  // Read once for all files. SegmentsFor parses the text again for each file, because the segments
  // are checked against that file's length.
  if (!options.segmentsFrom.empty()) {
    if (const std::string notFile = NotARegularFile(options.segmentsFrom); !notFile.empty()) {
      return Fail(options.segmentsFrom + ": " + notFile);
    }
    std::error_code sizeError;
    // The limit is 4 MiB, 4194304 bytes, tested before the text is loaded.
    if (std::filesystem::file_size(options.segmentsFrom, sizeError) > (4u << 20)) {
      return Fail(options.segmentsFrom + ": too large for a cut list");
    }
    if (!platform::ReadWholeFile(options.segmentsFrom, cutList)) {
      return Fail("cannot read " + options.segmentsFrom + ": " + std::strerror(errno));
    }
  }

  // Ctrl+C and a polite kill stop the job the way the window's Stop button does.
  struct sigaction stop = {};
  // The flags stay zero, without SA_RESTART, so a blocking call can return early when a signal
  // comes and the stop flag is noticed sooner.
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  // SIGPIPE is ignored just after this, so a closed reader shows up as a failed write instead of
  // killing the program before it can stop the job and say why.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &stop, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  // A plan owns standard output: every message goes to standard error.
  cli::CliReporter reporter(options.json && !options.plan, ::isatty(STDERR_FILENO) == 1);
  // The objects from the reporter to the driver are built on one another and destroyed in reverse.
  // Keep this order, so that each one outlives those that were given a reference to it.
  JobRecord record(SharedMemoryName());
  MessagePipe pipe;
  MessagePump pump(pipe);
  ToolRunner runner(reporter, pump, privateFolder);
  ProgressDisplay progress(reporter);
  JobContext context{reporter,     record,          pump,         runner,         progress,
                     moduleFolder, privateFolder,   "quillet-split", "quillet-split",
                     "Quillet",    "Quillet"};
  SplitJobDriver driver(context);
  pump.SetHandler(WM_TOOL_PROGRESS, [&](std::uint32_t kind, std::int64_t value) {
    progress.OnToolProgress(kind, value);
  });
  // A report that cannot be written stops the job as Ctrl+C does: nobody would learn what
  // it made.
  pump.SetRoundHook([&] {
    // The test of the record keeps the hook, which runs again and again, from asking for the same
    // cancel twice.
    if ((g_stopRequested || reporter.OutputLost()) && !record.CancelRequested()) {
      record.RequestCancel();
    }
  });

  // Needs no FILE and returns before the loop, so it writes its own summary in the same form, with
  // the number of files fixed at 1.
  if (!options.fromPlan.empty()) {
    const int status =
        cli::RunPlanUnit(options.fromPlan, options.unitIndex, table,
                         static_cast<int>(profileNames.size()), driver, reporter, options.json);
    if (options.json) {
      // Exactly one of the three counts is 1. A temporary failure gives done 0, failed 1 and
      // stopped 0, and the status field tells it from a lasting one.
      const bool ok = status == kExitDone;
      reporter.Emit(
          FormatText("{\"type\":\"summary\",\"schema\":%d,\"files\":1,\"done\":%d,"
                     "\"failed\":%d,\"stopped\":%d,\"clips\":%zu,\"status\":%d}\n",
                     kJsonSchema, ok ? 1 : 0, ok || status == kExitStopped ? 0 : 1,
                     status == kExitStopped ? 1 : 0, reporter.Clips().size(), status));
    }
    return status;
  }

  int done = 0;
  int failed = 0;
  int stopped = 0;
  int clips = 0;
  int temporary = 0;  // failures that another run may not meet
  // The line that ends each FILE's report.
  const auto emitFileLine = [&](const std::string& file, const std::string& outcome) {
    if (!options.json) return;
    reporter.Emit("{\"type\":\"file\",\"schema\":" + std::to_string(kJsonSchema) + "," +
                  cli::JsonNameFields("file", file) + ",\"result\":\"" + outcome +
                  "\",\"clips\":" + std::to_string(reporter.Clips().size()) + "}\n");
  };
  for (const std::string& file : options.files) {
    reporter.SetFile(file);
    // The clip counts in the file line and in the total are per file and rely on this reset.
    reporter.ClearFile();
    // Starts as failed, so a failing branch only has to raise its count.
    const char* outcome = "failed";
    if (reporter.OutputLost()) break;
    // After a stop the remaining files are still walked and counted as stopped, so they appear in
    // the report.
    if (g_stopRequested) {
      outcome = "stopped";
      ++stopped;
    } else {
      MediaFacts facts;
      std::string probeError;
      const auto stopAsked = [] { return g_stopRequested.load(); };
      if (const std::string notFile = NotARegularFile(file); !notFile.empty()) {
        // A pipe or a device would hold the probe for ever, and a folder holds no video.
        reporter.ShowMessage(notFile, "", MessageButtons::kOk);
        ++failed;
      } else if (!ProbeMedia(file, kProbeBasic, facts, probeError, stopAsked) ||
                 facts.durationSeconds <= 0) {
        // An empty reason means that the probe itself gave none, as when it succeeds but finds no
        // positive length.
        if (probeError.empty()) probeError = "its length is not known (the file states no duration)";
        reporter.ShowMessage("cannot read this video: " + probeError, "", MessageButtons::kOk);
        // A stop can end the probe early and look like an unreadable file, so the flag is asked
        // before the file is counted as failed.
        if (g_stopRequested) {
          ++stopped;
          outcome = "stopped";
        } else {
          ++failed;
        }
      } else {
        Job job = pattern;
        // Only the folder is made absolute; the file name is kept as given. "a.mp4" in /home/u
        // becomes "/home/u/a.mp4".
        job.sourcePath = AbsoluteFolder(std::filesystem::path(file).parent_path().string()) +
                         std::filesystem::path(file).filename().string();
        job.source.durationSeconds = facts.durationSeconds;
        job.source.videoWidth = facts.displayWidth > 0 ? facts.displayWidth : facts.codedWidth;
        job.source.videoHeight = facts.displayHeight > 0 ? facts.displayHeight : facts.codedHeight;
        // The exact fraction is preferred: 30000/1001 gives about 29.97. A zero denominator would
        // divide by zero, so the average rate is used then.
        job.source.frameRate = facts.frameRateDen > 0
                                   ? static_cast<double>(facts.frameRateNum) / facts.frameRateDen
                                   : facts.avgFrameRate;
        job.source.soundOnly = facts.hasAudio && !facts.hasVideo;
        // A disc keeps the source's shape: unless --set names an aspect, the entry that
        // matches the source (16:9 for a wide one where the profile has it).
        if (IsDiscProfile(*job.profile) && !options.choices.count("aspect") &&
            job.source.videoWidth > 0 && job.source.videoHeight > 0) {
          // Wide means more than 1.1 times 4:3, about 1.467. 1920x1080 gives 5760 against 4752 and
          // is wide; 720x576 gives 2160 against 2534.4 and is not.
          const bool wide = job.source.videoWidth * 3 > job.source.videoHeight * 4 * 1.1;
          // The first entry that contains the text wins; without a match the choice copied from
          // the pattern stays.
          for (int i = 0; i < ListLength(job.profile->video_aspect); ++i) {
            if (ListEntry(job.profile->video_aspect, i).find(wide ? "16:9" : "4:3") !=
                std::string_view::npos) {
              job.choice.video_aspect = i;
              break;
            }
          }
        }
        // At 25 frames a second, 0.02 s is half a frame and is refused, while 0.05 s is 1.25
        // frames and passes. Without a known frame rate the test is skipped.
        if (job.split.mode == kSplitEverySeconds && job.source.frameRate > 0.0 &&
            job.split.seconds * job.source.frameRate < 1.0) {
          // Such clips would hold no picture of their own.
          reporter.ShowMessage(FormatText("cannot cut a clip every %g s: a frame of this video "
                                          "lasts %.3f s",
                                          job.split.seconds, 1.0 / job.source.frameRate),
                               "", MessageButtons::kOk);
          ++failed;
          emitFileLine(file, "failed");
          continue;
        }
        job.markStart = options.start.value_or(0.0);
        // An end past the video is pulled back to its length: 120 on a video of 100 s becomes 100.
        job.markEnd = std::min(options.end.value_or(facts.durationSeconds), facts.durationSeconds);
        bool usable = true;
        if (!options.segments.empty() || !options.segmentsFrom.empty() || options.atChapters) {
          std::string why;
          // On failure the file is not dropped here: it falls through to the last else below,
          // which counts it, and then to the early file line.
          usable =
              SegmentsFor(options, file, cutList, facts.durationSeconds, job.segments, why);
          job.joinSegments = options.join;
          if (!usable) reporter.ShowMessage(why, "", MessageButtons::kOk);
        }
        if (!options.splitAt.empty()) {
          const CutPointOutcome found = FindPoints(job, options, reporter);
          // Going on to the cutting takes both: points were found, and they were not just to be
          // listed.
          if (found != CutPointOutcome::kFound || options.listCutPoints) {
            if (found == CutPointOutcome::kStopped || g_stopRequested) {
              ++stopped;
              outcome = "stopped";
            } else if (found == CutPointOutcome::kFailed) {
              ++failed;
            } else {
              ++done;
              outcome = "done";
            }
            emitFileLine(file, outcome);
            continue;
          }
        }
        // Tested ahead of --plan and the normal run, so an export neither plans nor starts the
        // driver.
        if (usable && !options.exportCuts.empty()) {
          std::string why;
          usable = ExportCuts(job, options.exportCuts, why);
          if (!usable) reporter.ShowMessage(why, "", MessageButtons::kOk);
          if (usable) {
            ++done;
            outcome = "done";
          } else {
            ++failed;
          }
        } else if (usable && options.plan) {
          Plan plan;
          std::string why;
          std::string note;
          if (cli::PlanOfJob(job, moduleFolder, plan, why, note)) {
            if (!note.empty()) reporter.ShowMessage(note, "", MessageButtons::kOk);
            reporter.Emit(WritePlan(plan));
            ++done;
          } else {
            reporter.ShowMessage(why, "", MessageButtons::kOk);
            ++failed;
          }
          // Leaves without a file line, because standard output belongs to the plan.
          continue;
        } else if (usable) {
          // Said before the driver starts, so the user learns of it before the encoding begins.
          if (const std::string note = cli::WhollyEncodedNote(job, moduleFolder); !note.empty()) {
            reporter.ShowMessage(note, "", MessageButtons::kOk);
          }
          driver.Run(job);
        } else {
          ++failed;
        }
        // These files did not go through the driver, whose last result would still be that of an
        // earlier file, so they must leave before it is read.
        if (!usable || !options.exportCuts.empty()) {
          emitFileLine(file, outcome);
          continue;
        }
        // Counted whatever the result, since clips finished before a failure or a stop were
        // reported too.
        clips += static_cast<int>(reporter.Clips().size());
        // Done is tested before the stop flag: a job that finished just as the stop came counts as
        // done, while any other result after a stop counts as stopped.
        if (driver.LastResult() == kToolDone) {
          outcome = "done";
          ++done;
        } else if (driver.LastResult() == kToolCancelled || g_stopRequested) {
          outcome = "stopped";
          ++stopped;
        } else {
          ++failed;  // the job's own message has named the reason and the tool's log
          // Temporary failures are also part of `failed`, which the choice of exit status below
          // depends on.
          if (driver.LastFailureMayPassOnRetry()) ++temporary;
        }
      }
    }
    emitFileLine(file, outcome);
  }

  // Lost output overrides the counts and ends in a plain failure, even if some files were done.
  if (reporter.OutputLost()) {
    return Fail(std::string("standard output cannot be written (") +
                std::strerror(reporter.OutputError()) + "); the job was stopped");
  }
  // A stop outranks failures, and a lasting failure outranks a temporary one. With 3 failed, 2 of
  // them temporary, the status is kExitFailed; with 2 failed and both temporary it is
  // kExitTemporary.
  const int status = stopped > 0               ? kExitStopped
                     : failed > temporary        ? kExitFailed
                     : temporary > 0             ? kExitTemporary
                                                 : kExitDone;
  if (options.json) {
    reporter.Emit(FormatText("{\"type\":\"summary\",\"schema\":%d,\"files\":%zu,\"done\":%d,"
                             "\"failed\":%d,\"stopped\":%d,\"clips\":%d,\"status\":%d}\n",
                             kJsonSchema, options.files.size(), done, failed, stopped, clips,
                             status));
    // The summary is itself a write that can fail, so the output is checked once more before
    // success is returned.
    if (reporter.OutputLost()) {
      return Fail(std::string("standard output cannot be written (") +
                  std::strerror(reporter.OutputError()) + ")");
    }
  } else {
    // Goes to standard error so that it does not mix with a plan printed on standard output.
    std::fprintf(stderr, "%zu file(s): %d done, %d failed, %d stopped; %d clip(s) made\n",
                 options.files.size(), done, failed, stopped, clips);
  }
  return status;
}
