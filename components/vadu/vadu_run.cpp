// SPDX-License-Identifier: GPL-3.0-or-later
#include "vadu_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include "child_process.h"
#include "clip_check.h"
#include "clip_duration.h"
#include "protocol/decode_script_reader.h"
#include "protocol/progress_kind.h"
#include "protocol/progress_poster.h"
#include "container_filler.h"
#include "copy_cut.h"
#include "copy_size_fit.h"
#include "decode_points.h"
#include "encoder_priming.h"
#include "engine/clip_size_floor.h"
#include "engine/copy_cut_mode.h"
#include "engine/media_probe.h"
#include "engine/part_folder.h"
#include "first_picture.h"
#include "output_part_folder.h"
#include "size_run.h"
#include "source_facts.h"
#include "source_fit.h"
#include "vadu_options.h"
#include "vadu_request.h"

namespace quillet::tools {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPollSliceMs = 50;         // a cancel request is seen within this
constexpr int kDutyPeriodMs = 100;       // the CPU share stops ffmpeg once per period
constexpr milliseconds kStopGrace{300};  // from SIGTERM to SIGKILL
constexpr milliseconds kProgressSpacing{180};
constexpr milliseconds kProbeTimeLimit{60000};
constexpr int kMaxLoggedLines = 200;
// A clip's first picture may come this late (a frame or two of a slow rate) before the
// decoder is taken to have held pictures back.
constexpr double kLatestFirstPicture = 0.2;
// Boundaries travel with six decimals; no two frames are this close.
constexpr double kFrameEdge = 1e-4;
// Key frames tried before decoding from the very start, and how far back they are looked for.
constexpr int kKeyFrameTries = 3;
constexpr double kKeyFrameLookBack = 20.0;

std::string Seconds(double s) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

// ffmpeg takes "name:rest" for a protocol and a leading '-' for an option; a path that starts
// with '/' or "./" is always a plain file.
std::string FilePath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "./" + path;
}

// The source as it was found when the tool began: its helpers read it by name, so a name
// replaced meanwhile (by a pipe, say, on whose open() a helper would wait for ever) or removed
// ends them instead. Set once, before the first helper starts.
struct SourceIdentity {
  std::string path;
  struct stat found {};
  // A new file may take the old one's inode number at once, so its kind, size and time of
  // change count as well.
  bool Changed() const {
    struct stat now {};
    return ::stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode) ||
           now.st_dev != found.st_dev || now.st_ino != found.st_ino ||
           now.st_size != found.st_size || now.st_mtim.tv_sec != found.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != found.st_mtim.tv_nsec;
  }
};
std::optional<SourceIdentity> g_watchedSource;

// Whether the run should stop: the user's cancel request, or a signal to this process.
struct Watch {
  const ToolSession* session = nullptr;
  const std::atomic<bool>* dropped = nullptr;  // work no longer wanted by this tool itself
  bool Cancelled() const {
    return ToolSession::StopRequested() || (session != nullptr && session->CancelRequested()) ||
           (dropped != nullptr && dropped->load());
  }
};

struct ChildOutcome {
  bool started = false;
  bool stopped = false;  // cancelled or out of time
  bool sourceChanged = false;  // stopped because the source's name no longer names it
  int status = -1;
  std::string endText;  // how it ended, in words
  std::string error;
};

using LineFunction = std::function<void(std::string_view)>;

// Runs `argv` to its end. A cancel request (or the time limit) ends it with SIGTERM, then
// SIGKILL after a short grace. A CPU share below 100% stops it for `pausedPercent` of every
// 100 ms with SIGSTOP/SIGCONT, which slows every thread of it alike.
ChildOutcome Supervise(const std::vector<std::string>& argv, const Watch& watch,
                       int pausedPercent, std::optional<milliseconds> timeLimit,
                       const LineFunction& onStdout, const LineFunction& onStderr) {
  ChildOutcome outcome;
  ChildProcess child;
  if (!child.Start(argv, {}, outcome.error)) return outcome;
  outcome.started = true;

  const auto begun = Clock::now();
  const milliseconds pausedFor(kDutyPeriodMs * pausedPercent / 100);
  const milliseconds runningFor = milliseconds(kDutyPeriodMs) - pausedFor;
  bool paused = false;
  auto phaseEnd = begun + runningFor;
  std::optional<Clock::time_point> killAt;
  bool killed = false;
  auto sourceLookedAt = begun;
  const auto onLine = [&](ChildProcess::Stream stream, std::string_view line) {
    (stream == ChildProcess::kStdout ? onStdout : onStderr)(line);
  };
  for (;;) {
    const auto now = Clock::now();
    int timeout = kPollSliceMs;
    if (!killAt) {
      bool sourceChanged = false;
      if (g_watchedSource && now - sourceLookedAt >= milliseconds(kDutyPeriodMs)) {
        sourceLookedAt = now;
        sourceChanged = g_watchedSource->Changed();
        outcome.sourceChanged = sourceChanged;
      }
      if (watch.Cancelled() || sourceChanged || (timeLimit && now - begun > *timeLimit)) {
        outcome.stopped = true;
        child.Signal(SIGCONT);
        paused = false;
        child.Signal(SIGTERM);
        killAt = now + kStopGrace;
      } else if (pausedFor.count() > 0) {
        if (now >= phaseEnd) {
          paused = !paused;
          child.Signal(paused ? SIGSTOP : SIGCONT);
          phaseEnd = now + (paused ? pausedFor : runningFor);
        }
        const auto left = std::chrono::duration_cast<milliseconds>(phaseEnd - now).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 1, kPollSliceMs));
      }
    } else if (!killed && now >= *killAt) {
      child.Signal(SIGKILL);
      killed = true;
    }
    if (!child.Poll(timeout, onLine)) break;
  }
  child.Signal(SIGCONT);  // a stopped process could never be reaped
  outcome.status = child.Wait();
  outcome.endText = child.EndText();
  return outcome;
}

// Forwards a helper's error output to the log, up to a limit (a damaged stream can repeat
// one complaint for every packet), and keeps the last line for the summary.
class ErrorLines {
 public:
  ErrorLines(std::ostream& log, const char* prefix) : log_(log), prefix_(prefix) {}
  void operator()(std::string_view line) {
    // ffmpeg ends "Error initializing output stream 0:1 -- " without the reason when the
    // reason was the line before: the two together say it.
    const std::size_t end = line.find_last_not_of(' ');
    if (end != std::string_view::npos && end >= 1 && line.substr(end - 1, 2) == "--" &&
        !last_.empty()) {
      last_ = std::string(line.substr(0, end + 1)) + " " + last_;
    } else {
      last_ = line;
    }
    if (++count_ <= kMaxLoggedLines) log_ << prefix_ << line << '\n';
  }
  void Flush() {
    if (count_ > kMaxLoggedLines)
      log_ << prefix_ << "(" << count_ - kMaxLoggedLines << " more lines not shown)\n";
    log_.flush();
  }
  const std::string& Last() const { return last_; }

 private:
  std::ostream& log_;
  const char* prefix_;
  std::string last_;
  int count_ = 0;
};

// ffprobe's standard output lines, or nothing when it could not run or failed.
std::optional<std::vector<std::string>> RunProbe(const std::vector<std::string>& args,
                                                 const Watch& watch, std::ostream& log) {
  std::vector<std::string> argv = {"ffprobe", "-hide_banner", "-v", "error"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> lines;
  ErrorLines errors(log, "ffprobe: ");
  const ChildOutcome outcome = Supervise(
      argv, watch, 0, kProbeTimeLimit, [&](std::string_view line) { lines.emplace_back(line); },
      std::ref(errors));
  errors.Flush();
  if (!outcome.started) {
    log << "vadu: cannot run ffprobe (is the ffmpeg package installed?): " << outcome.error
        << '\n';
    return std::nullopt;
  }
  if (outcome.stopped || outcome.status != 0) return std::nullopt;
  return lines;
}

// MPEG program and transport streams (.mpg, .vob, VCD .dat, .ts) carry no index, so ffmpeg
// seeks in them by searching for a nearby timestamp. Told by their first bytes, which is
// cheaper than asking ffprobe.
bool IsUnindexedMpeg(const std::string& path) {
  unsigned char head[1024] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got < 16) return false;
  const auto at = [&](std::size_t i) { return i < static_cast<std::size_t>(got) ? head[i] : -1; };
  const bool pack = at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0xBA;
  const bool videoCd = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "CDXA", 4) == 0;
  const bool transport = at(0) == 0x47 && at(188) == 0x47 && at(376) == 0x47;
  const bool timedTransport = at(4) == 0x47 && at(196) == 0x47 && at(388) == 0x47;
  return pack || videoCd || transport || timedTransport;
}

// The playing time of a written clip (negative when it cannot be read). Read in this process:
// an ffprobe run for it costs as much as the encode of a small clip.
double ProbeClipDuration(const std::string& path, std::ostream& log) {
  std::string error;
  const double seconds = ReadClipDuration(path, IsUnindexedMpeg(path), error);
  if (seconds < 0.0) log << "vadu: " << error << '\n';
  return seconds;
}

// ffprobe's lines for the video packets from `from` to just past `to`, with the file's start.
std::optional<std::vector<std::string>> ProbeVideoPacketLines(const std::string& video,
                                                              double from, double to,
                                                              const Watch& watch,
                                                              std::ostream& log) {
  from = std::max(0.0, from);
  return RunProbe({"-select_streams", "v:0", "-read_intervals",
                   "+" + Seconds(from) + "%+" + Seconds(to - from + 0.5), "-show_entries",
                   "packet=pts_time,dts_time,flags:format=start_time", "-of",
                   "compact=p=1:nk=0", FilePath(video)},
                  watch, log);
}

// In an unindexed MPEG ffmpeg's seek lands on the packet nearest the time, usually inside a
// group of pictures, and everything up to the next key frame is then thrown away (it cannot
// be decoded or copied alone): the clip would start late, by up to a group, and the pictures
// between two clips would be lost. This finds the last key frame at or before `start` and
// returns a seek point just ahead of it. Nothing when none is found in
// the ten seconds before `start` (the plain seek is used then).
std::optional<double> KeyFrameSeekPoint(const std::string& video, double start,
                                        const Watch& watch, std::ostream& log) {
  constexpr double kLookBack = 10.0;
  const auto lines = ProbeVideoPacketLines(video, start - kLookBack, start, watch, log);
  if (!lines) return std::nullopt;
  // Times count from the file's start; without it they mean nothing here.
  const bool hasOrigin = std::any_of(lines->begin(), lines->end(), [](const std::string& line) {
    return line.rfind("format|", 0) == 0 && NumberAfter(line, "start_time=");
  });
  if (!hasOrigin) return std::nullopt;
  const std::vector<SourcePacket> packets = ParsePacketLines(*lines);
  const bool keyFound = std::any_of(packets.begin(), packets.end(), [&](const SourcePacket& p) {
    return p.key && p.pts >= 0.0 && p.pts <= start + kFrameEdge;
  });
  if (!keyFound) return std::nullopt;
  // The latest of them, just ahead of its decoding time, so the seek cannot land past it.
  return DecodePoints(packets, start).front();
}

// The clip's sound from `at` on its time line (before any output-side skip): the encoder's
// priming then fills the time before, and the sound plays on its picture.
void StartSoundAt(std::vector<std::string>& outputArgs, double at) {
  const std::string trim = "atrim=start=" + Seconds(at);
  for (std::size_t i = 0; i + 1 < outputArgs.size(); ++i) {
    if (outputArgs[i] == "-af") {
      outputArgs[i + 1] = trim + "," + outputArgs[i + 1];
      return;
    }
  }
  outputArgs.insert(outputArgs.end(), {"-af", trim});
}

// Pictures and sound from `at` (the file's own time, -copyts), moved to start at 0: the clip's
// time line then begins on its first frame, whatever ffmpeg makes of an unindexed MPEG's
// times after a seek without -copyts (they come out up to a few frames off). The sound starts
// `priming` later (StartSoundAt).
void CutOnFileTimes(std::vector<std::string>& outputArgs, double at, double priming) {
  const std::string from = Seconds(at);
  const std::string video = "trim=start=" + from + ",setpts=PTS-" + from + "/TB";
  const std::string sound = "atrim=start=" + Seconds(at + priming) + ",asetpts=PTS-" + from + "/TB";
  bool videoDone = false, soundDone = false;
  for (std::size_t i = 0; i + 1 < outputArgs.size(); ++i) {
    if (outputArgs[i] == "-vf" && !videoDone) {
      outputArgs[i + 1] = video + "," + outputArgs[i + 1];
      videoDone = true;
    } else if (outputArgs[i] == "-af" && !soundDone) {
      outputArgs[i + 1] = sound + "," + outputArgs[i + 1];
      soundDone = true;
    }
  }
  if (!videoDone) outputArgs.insert(outputArgs.end(), {"-vf", video});
  if (!soundDone) outputArgs.insert(outputArgs.end(), {"-af", sound});
}

// What ffmpeg's -progress output says about the run so far.
struct FfmpegProgress {
  double outSeconds = 0.0;
  double outBytes = 0.0;
};

// Cuts pieces of one input with ffmpeg, the way the plan says.
class ClipEncoder {
 public:
  ClipEncoder(const EncodePlan& plan, const std::string& video, double scriptRate,
              ToolSession& session, ProgressPoster& progress, std::ostream& log)
      : plan_(plan), video_(video), scriptRate_(scriptRate), unindexed_(IsUnindexedMpeg(video)),
        session_(session), progress_(progress), log_(log) {}

  // Starts the first try's look at the first picture of a clip from `start` at once, beside
  // whatever comes next (the probe of the source), so that try begins with its encode. The
  // look is the one the try would make: same command, same answer. Where a filter sets the
  // rate, the next clip's first frame (which decides where this clip ends) is looked for too.
  void LookAhead(double start, double length) {
    if (unindexed_ || plan_.videoCopy) return;
    lookAheadStart_ = start;
    lookAhead_ = std::async(std::launch::async, [this, start, options = plan_.inputOptions] {
      Look look;
      look.first = FindFirstFrame(start, start, look.check, options);
      return look;
    });
    if (length > 0.0 && OutputRate() > 0.0) {
      const double end = start + length;
      nextLookEnd_ = end;
      nextLook_ = std::async(std::launch::async, [this, end, options = plan_.inputOptions] {
        return NextFirstFrame(end, end, options);
      });
    }
  }

  // A clip given up before its encode (a refusal, a copy) does not wait for the look.
  ~ClipEncoder() { lookDropped_ = true; }

  // At most this share of the bar while a size run may still need another piece.
  void CapProgress(double cap) { progressCap_ = cap; }
  // The output's playing time as ffmpeg reported it when it finished the last piece; 0 when
  // it never reported an end.
  double FinishedSeconds() const { return finishedSeconds_; }

  EncodedPiece Encode(double start, double length, std::uint64_t stopAtBytes,
                      const std::string& output) {
    EncodedPiece piece;
    const Watch watch{&session_};
    if (watch.Cancelled()) {
      piece.cancelled = true;
      return piece;
    }
    // Input-side -ss: the demuxer jumps near the start, and for an encode ffmpeg then drops
    // the decoded pictures before it, so the cut is exact without decoding the whole
    // beginning; a copy starts at the key frame at or before it.
    double seek = start;
    double skip = 0.0;  // output-side -ss: read (and decoded, for an encode), then dropped
    if (unindexed_ && start > 0.0) {
      // Where the pictures must begin: the key frame for a copy, the start for an encode
      // (decoded from the key frame on). Reading from a second earlier and dropping up to
      // there leaves out the audio frame that the seek cut into, which a copy would carry as
      // a broken first packet.
      const double from = KeyFrameSeekPoint(video_, start, watch, log_).value_or(start);
      seek = std::max(0.0, from - 1.0);
      if (plan_.videoCopy) {
        skip = from - seek;
        if (length > 0.0) length += start - from;  // still end where asked
      } else {
        skip = start - seek;
      }
    }
    if (!plan_.videoCopy) return EncodeWhole(start, seek, skip, length, stopAtBytes, output);
    return RunFfmpeg(seek, skip, length, stopAtBytes, output, nullptr);
  }

 private:
  // What one run's decoder said.
  struct DecodeCheck {
    int complaints = 0;
    std::string first;
  };

  // One ffmpeg run: input-side seek to `seek`, output-side skip of `skip`, `length` seconds
  // (0: to the end), stopping at `stopAtBytes` (0: no limit). The decoder's complaints are
  // counted into `check` when one is given.
  // `shift` moves the input's times earlier instead of skipping after the filters: the seek's
  // own trimming then drops what comes before the clip. `cutAt` (when not negative) keeps the
  // file's own times (-copyts) and cuts the pictures and the sound at that time in filters of
  // their own, ahead of the profile's.
  EncodedPiece RunFfmpeg(double seek, double skip, double length, std::uint64_t stopAtBytes,
                         const std::string& output, DecodeCheck* check, double shift = 0.0,
                         double cutAt = -1.0) {
    EncodedPiece piece;
    const Watch watch{&session_};
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostdin", "-nostats",
                                     "-loglevel", "error", "-progress", "pipe:1",
                                     "-stats_period", "0.2", "-y"};
    argv.insert(argv.end(), plan_.inputOptions.begin(), plan_.inputOptions.end());
    if (cutAt >= 0.0) argv.insert(argv.end(), {"-copyts", "-start_at_zero"});
    if (seek > 0.0 || shift > 0.0) argv.insert(argv.end(), {"-ss", Seconds(seek)});
    if (shift > 0.0) argv.insert(argv.end(), {"-itsoffset", Seconds(-shift)});
    argv.insert(argv.end(), {"-i", FilePath(video_)});
    argv.insert(argv.end(), plan_.extraInputs.begin(), plan_.extraInputs.end());
    if (skip > 0.0) argv.insert(argv.end(), {"-ss", Seconds(skip)});
    if (length > 0.0) argv.insert(argv.end(), {"-t", Seconds(length)});
    if (stopAtBytes > 0) {
      argv.insert(argv.end(), {"-fs", std::to_string(stopAtBytes)});
      // Matroska keeps a whole cluster (up to 5 s) in memory before writing it, and -fs only
      // sees what is written: small clusters keep the stop near the size asked for.
      const std::string muxer = plan_.muxer.empty() ? MuxerForFileName(output) : plan_.muxer;
      if (muxer == "matroska" || muxer == "webm") {
        argv.insert(argv.end(), {"-cluster_size_limit", "65536", "-cluster_time_limit", "500"});
      }
    }
    std::vector<std::string> outputArgs = plan_.OutputArguments(scriptRate_);
    const double priming = UnstatedPrimingSeconds(output);
    if (cutAt >= 0.0) {
      CutOnFileTimes(outputArgs, cutAt, priming);
    } else if (priming > 0.0) {
      StartSoundAt(outputArgs, skip + priming);
    }
    argv.insert(argv.end(), outputArgs.begin(), outputArgs.end());
    argv.push_back(FilePath(output));

    // The command goes into the run's log, so a failed clip can be repeated by hand.
    log_ << "vadu: running";
    for (const std::string& arg : argv) {
      const bool plain =
          !arg.empty() && arg.find_first_of(" \t'\"\\$()*?;&|<>") == std::string::npos;
      if (plain) {
        log_ << ' ' << arg;
        continue;
      }
      std::string quoted = " '";
      for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      log_ << quoted << '\'';
    }
    log_ << std::endl;

    FfmpegProgress now;
    finishedSeconds_ = 0.0;
    const auto onProgress = [&](std::string_view line) {
      if (line.rfind("out_time_us=", 0) == 0) {
        // Under -copyts the time ffmpeg reports is no measure of what it wrote; the pictures
        // written at the output's rate are.
        const bool byFrames = cutAt >= 0.0 && OutputRate() > 0.0;
        if (const auto us = NumberAfter(line, "out_time_us="); us && !byFrames) {
          now.outSeconds = *us / 1e6;
        }
      } else if (line.rfind("frame=", 0) == 0) {
        if (const auto frames = NumberAfter(line, "frame="); frames && cutAt >= 0.0 &&
                                                             OutputRate() > 0.0) {
          now.outSeconds = *frames / OutputRate();
        }
      } else if (line.rfind("total_size=", 0) == 0) {
        if (const auto bytes = NumberAfter(line, "total_size=")) now.outBytes = *bytes;
      } else if (line.rfind("progress=", 0) == 0) {
        double fraction = 0.0;
        if (stopAtBytes > 0) fraction = now.outBytes / static_cast<double>(stopAtBytes);
        if (length > 0.0) fraction = std::max(fraction, now.outSeconds / length);
        progress_.ReportClipFraction(std::min(fraction, progressCap_));
        // A clip of a size runs over what is left of the range until the size is reached:
        // how much of that it has covered tells the window how far the job is.
        if (stopAtBytes > 0 && length > 0.0) {
          const double covered = std::clamp(now.outSeconds / length, 0.0, 1.0);
          session_.PostProgress(kProgressRangeCovered,
                                std::llround(covered * static_cast<double>(kClipProgressFull)));
        }
        // Under -copyts ffmpeg counts that time from the first time it reported, not from 0:
        // the written clip is read instead.
        if (line == "progress=end") finishedSeconds_ = cutAt >= 0.0 ? 0.0 : now.outSeconds;
      }
    };
    ErrorLines errors(log_, "ffmpeg: ");
    const auto onError = [&](std::string_view line) {
      if (check && IsDecodeComplaint(line) && check->complaints++ == 0) check->first = line;
      errors(line);
    };
    const int usage = session_.CpuUsage();
    const int pausedPercent = usage == 1 ? 15 : usage == 2 ? 30 : 0;
    const ChildOutcome outcome =
        Supervise(argv, watch, pausedPercent, std::nullopt, onProgress, onError);
    errors.Flush();
    if (!outcome.started) {
      piece.error = "cannot run ffmpeg (is the ffmpeg package installed?): " + outcome.error;
    } else if (outcome.sourceChanged) {
      piece.error = "the source " + g_watchedSource->path + " was replaced or removed meanwhile";
    } else if (outcome.stopped) {
      piece.cancelled = true;
      piece.error = "cancelled";
    } else if (outcome.status != 0) {
      // Killed, it said nothing of its own: the file it was writing tells where.
      piece.error = "ffmpeg " + outcome.endText +
                    (outcome.status > 128 ? " while writing " + output : "") +
                    (errors.Last().empty() ? "" : ": " + errors.Last());
    } else {
      piece.ok = true;
    }
    return piece;
  }

  // A re-encoded clip whose first picture is decoded whole. The seek lands on the key frame
  // before the start; where that key frame does not decode on its own (open groups, intra
  // refresh, I pictures flagged as key frames that lean on earlier ones, damaged streams) the
  // decoder complains or holds its pictures back, so the clip is made again from an earlier
  // key frame, and in the end from the very start. A clip that still does not come out clean
  // is refused, never passed on as done.
  EncodedPiece EncodeWhole(double start, double seek, double skip, double length,
                           std::uint64_t stopAtBytes, const std::string& output) {
    const Watch watch{&session_};
    std::vector<double> earlier;  // further points to decode from, latest first
    bool earlierKnown = false;
    std::optional<double> lateFirst;  // the first frame found by a try judged late
    std::string fault;
    for (int attempt = 0;; ++attempt) {
      // A look at the first picture alone is cheap next to the encode: a decoder that holds
      // its pictures back until a refresh has swept the picture starts the clip late.
      DecodeCheck check;
      const FirstFrame firstFrame = [&] {
        if (attempt == 0 && lookAhead_.valid() && lookAheadStart_ == start && seek == start) {
          Look look = lookAhead_.get();
          check = look.check;
          return look.first;
        }
        return FindFirstFrame(start, seek, check, plan_.inputOptions);
      }();
      if (watch.Cancelled()) break;
      const std::optional<double> firstOut =
          firstFrame.time ? std::optional<double>(*firstFrame.time - start) : std::nullopt;
      // A first frame well after the start is held back only when reading from earlier
      // finds an earlier one: the same frame again is simply the next there is (a slow or
      // variable rate), and from the file's start nothing can be held back.
      bool late = firstOut && *firstOut > kLatestFirstPicture && seek > 0.0;
      if (late && lateFirst && std::abs(*lateFirst - *firstFrame.time) < 1e-3) late = false;
      if (late) lateFirst = firstFrame.time;
      if (check.complaints == 0 && !late) {
        // Read from just ahead of the first frame itself rather than from the asked start:
        // a container that counts time in whole frames (AVI) would round a start between two
        // frames to the earlier one, and the clip's time line then begins on that frame, so a
        // frame rate filter puts every picture on its own slot and the sound stays on it.
        double runSeek = seek, runSkip = skip, runLength = length;
        std::optional<double> slots;  // output frames, where the rate filter makes them
        if (firstOut) {
          const double from = std::max(0.0, *firstFrame.time - kFrameEdge);
          if (skip > 0.0 || seek <= 0.0) {
            runSkip = std::max(0.0, from - seek);
          } else {
            runSeek = from;
          }
          if (runLength > 0.0) {
            runLength = std::max(kFrameEdge, start + length - from);
            // A clip stopped at a size ends where the size puts it; the next starts there.
            if (stopAtBytes == 0) slots = OutputFramesBefore(*firstFrame.time, start + length);
          }
        }
        runLength = slots ? *slots / OutputRate() : WholeTicks(runLength, firstFrame.tickRate);
        // The rate filter lays its output frames on a grid from the first picture it is
        // given; skipped after it, the clip would begin on a grid point from a picture before
        // the clip (one frame early, or the sound off its picture). The input's times move
        // instead, so the clip's first frame is where the grid begins.
        // An unindexed MPEG is cut on its own times instead (its times after a seek are
        // ffmpeg's guess), unless its sound is copied and takes no filter.
        double runShift = 0.0, cutAt = -1.0;
        if (runSkip > 0.0 && unindexed_ && !plan_.audioCopy) {
          cutAt = runSeek + runSkip;
          runSkip = 0.0;
        } else if (runSkip > 0.0 && OutputRate() > 0.0) {
          std::swap(runShift, runSkip);
        }
        EncodedPiece piece =
            RunFfmpeg(runSeek, runSkip, runLength, stopAtBytes, output, &check, runShift, cutAt);
        if (!piece.ok || check.complaints == 0) return piece;
        fault = "the decoder reported damaged pictures (" + check.first + ")";
      } else if (check.complaints > 0) {
        fault = "the decoder reported damaged pictures (" + check.first + ")";
      } else {
        fault = "the first whole picture came " + Seconds(firstOut.value_or(0.0)) + " s late";
      }
      log_ << "vadu: decoding from " << Seconds(seek) << " s: " << fault << "\n";
      if (seek <= 0.0 || watch.Cancelled()) break;
      if (!earlierKnown) {
        earlierKnown = true;
        earlier = DecodePoints(ProbeKeyPackets(start, watch), start);
      }
      // The next key frame before this try's, then (after a few) the very start.
      while (!earlier.empty() && earlier.front() >= seek - 1e-3) earlier.erase(earlier.begin());
      if (attempt + 1 >= kKeyFrameTries || earlier.empty()) earlier = {0.0};
      const double point = earlier.front();
      // Unindexed MPEG: the demuxer's seek is rough, so it reads from a second earlier.
      seek = unindexed_ && point > 0.0 ? std::max(0.0, point - 1.0) : point;
      skip = start - seek;
    }
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    EncodedPiece failed;
    failed.cancelled = watch.Cancelled();
    failed.error = failed.cancelled ? "cancelled"
                                    : "the video does not decode cleanly at " + Seconds(start) +
                                          " s even when read from its start: " + fault;
    return failed;
  }

  // ffmpeg ends a clip after its length counted in whole ticks of the picture's time base,
  // rounded to the nearest: the output frame rate when it changes the rate, else the
  // source's own (a frame for AVI). A last frame in the first half of its tick would be
  // lost, so the length is taken up to the end of the tick it ends in; it counts from just
  // ahead of the first frame (kFrameEdge), so a frame right at the end stays out.
  double WholeTicks(double length, double sourceTickRate) const {
    if (length <= 0.0) return length;
    const double filtered = OutputRate();
    const double rate = filtered > 0.0 ? filtered : sourceTickRate;
    if (rate <= 0.0) return length;
    return std::max(1.0, std::ceil((length - kFrameEdge) * rate - 1e-6)) / rate;
  }

  // The encoder's priming in seconds where the container cannot say to skip it (AVI): the
  // sound then plays that much late. 0 for a copied sound and for containers that say it.
  double UnstatedPrimingSeconds(const std::string& output) {
    if (!primingSeconds_) {
      primingSeconds_ = 0.0;
      const std::string muxer = plan_.muxer.empty() ? MuxerForFileName(output) : plan_.muxer;
      const auto& audio = plan_.audioOptions;
      const auto encoder = std::find(audio.begin(), audio.end(), "-c:a");
      if (!plan_.audioCopy && muxer == "avi" && plan_.sampleRate > 0 && encoder != audio.end() &&
          encoder + 1 != audio.end()) {
        primingSeconds_ = EncoderPrimingSamples(*(encoder + 1), plan_.sampleRate) /
                          static_cast<double>(plan_.sampleRate);
      }
    }
    return *primingSeconds_;
  }

  // The rate a filter gives the output (the profile's, else a decode script's); 0 when the
  // pictures keep the source's times.
  double OutputRate() const {
    if (!plan_.frameRate.empty()) {
      const std::string& text = plan_.frameRate;
      const std::size_t slash = text.find('/');
      const double num = std::atof(text.substr(0, slash).c_str());
      const double den = slash == std::string::npos ? 1.0 : std::atof(text.substr(slash + 1).c_str());
      if (num > 0.0 && den > 0.0) return num / den;
    }
    return scriptRate_;
  }

  // How many output frames a clip from the source frame at `first` keeps so that none of them
  // shows the next clip's first frame, nor leaves out a frame before it. The rate filter
  // puts each source frame on the output frame its time rounds to, counted from the clip's
  // first frame, and an output frame shows the latest source frame put on or before it: the
  // next clip's first frame (found the way that clip finds it) would first be shown on the
  // output frame its time rounds to, so the clip ends just before that one. Nothing when
  // that frame is not found (the clip runs to the file's end) or no filter sets the rate.
  std::optional<double> OutputFramesBefore(double first, double end) {
    const double rate = OutputRate();
    if (rate <= 0.0) return std::nullopt;
    if (!nextFirst_ || nextFirstEnd_ != end) {
      nextFirstEnd_ = end;
      if (nextLook_.valid() && nextLookEnd_ == end) {
        nextFirst_ = nextLook_.get();
      } else {
        double seek = end;
        if (unindexed_) {
          const Watch watch{&session_};
          seek = std::max(0.0, KeyFrameSeekPoint(video_, end, watch, log_).value_or(end) - 1.0);
        }
        nextFirst_ = NextFirstFrame(end, seek, plan_.inputOptions);
      }
    }
    if (!*nextFirst_ || **nextFirst_ <= first) return std::nullopt;
    return std::max(1.0, std::round((**nextFirst_ - first + kFrameEdge) * rate));
  }

  // The video packets from kKeyFrameLookBack before `start` up to it.
  std::vector<SourcePacket> ProbeKeyPackets(double start, const Watch& watch) {
    const auto lines =
        ProbeVideoPacketLines(video_, start - kKeyFrameLookBack, start, watch, log_);
    return lines ? ParsePacketLines(*lines) : std::vector<SourcePacket>{};
  }

  struct FirstFrame {
    std::optional<double> time;  // the clip's first frame, seconds from the file's start
    double tickRate = 0.0;       // ticks a second of the video's time base; 0: not known
  };

  // Decodes from `seek` as the encode will, up to the first picture at or after `start`.
  // Times stay the file's own (no shift by the seek, which a coarse time base would round),
  // counted from the file's start.
  // May run on a thread of its own (LookAhead): it touches no member but the session's
  // cancel flag, and takes the input options as a copy.
  FirstFrame FindFirstFrame(double start, double seek, DecodeCheck& check,
                            const std::vector<std::string>& inputOptions) const {
    const Watch watch{&session_, &lookDropped_};
    if (OnlyThreadCounts(inputOptions)) {
      // The plain case without starting ffmpeg: same picture, same time (the look decodes
      // in one thread whatever the clip's decoder is given).
      const FirstPicture here =
          FindFirstPictureHere(video_, start - kFrameEdge, seek, kLatestFirstPicture,
                               [&watch] { return watch.Cancelled(); });
      if (here.answered) return {here.time, here.tickRate};
    }
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostdin", "-nostats",
                                     "-loglevel", "info", "-copyts", "-start_at_zero"};
    argv.insert(argv.end(), inputOptions.begin(), inputOptions.end());
    // One decoding thread: threads in a row hold pictures back, so more would be decoded
    // for the one picture looked at.
    argv.insert(argv.end(), {"-threads", "1"});
    if (seek > 0.0) argv.insert(argv.end(), {"-ss", Seconds(seek)});
    // The sound goes along, copied: ffmpeg counts time from the first of the streams it
    // reads, and the clip's time (the player's) counts from the file's start, which is the
    // sound's when it leads the picture (camera and broadcast streams).
    // showinfo writes the time with six significant digits (123.367 for a frame at
    // 123.366667 s), which would put the clip's start past its own first frame after the
    // first 100 s; in microseconds its whole-number pts is exact enough.
    argv.insert(argv.end(), {"-i", FilePath(video_), "-map", "0:v:0?", "-map", "0:a?", "-c:a",
                             "copy", "-frames:v", "1", "-shortest", "-vf",
                             "select='gte(t," + Seconds(start - kFrameEdge) +
                                 ")',settb=AVTB,showinfo",
                             "-f", "null", "-"});
    FirstFrame found;
    bool inInput = true;
    const auto onError = [&](std::string_view line) {
      if (IsDecodeComplaint(line) && check.complaints++ == 0) check.first = line;
      if (line.find("Output #0") != std::string_view::npos) inInput = false;
      if (inInput && found.tickRate == 0.0 && line.find("Video:") != std::string_view::npos) {
        found.tickRate = TicksPerSecond(line);
      }
      if (found.time || line.find("Parsed_showinfo") == std::string_view::npos) return;
      if (const auto microseconds = ShowinfoPts(line)) found.time = *microseconds / 1e6;
    };
    const ChildOutcome outcome =
        Supervise(argv, watch, 0, kProbeTimeLimit, [](std::string_view) {}, onError);
    if (!outcome.started || outcome.stopped || outcome.status != 0) found.time.reset();
    return found;
  }

  // The next clip's first frame as its first try finds it. A complaint of the decoder leaves
  // the frame's time as it is; a late one does not (the decoder held pictures back, and the
  // next clip, decoded from further back, starts earlier), so that answers nothing.
  std::optional<double> NextFirstFrame(double end, double seek,
                                       const std::vector<std::string>& inputOptions) const {
    if (OnlyThreadCounts(inputOptions)) {
      // The plain case by the packets' times alone: decoding up to the frame would cost up to
      // a group of pictures before this clip's encode may start. That frame is where the
      // next clip starts, whether its first try or one from further back makes it.
      const Watch watch{&session_, &lookDropped_};
      if (const auto time = FirstPictureTimeAtOrAfter(video_, end - kFrameEdge,
                                                      [&watch] { return watch.Cancelled(); })) {
        return time;
      }
    }
    DecodeCheck ignored;
    const FirstFrame found = FindFirstFrame(end, seek, ignored, inputOptions);
    if (!found.time || *found.time - end > kLatestFirstPicture) return std::nullopt;
    return found.time;
  }

  // Input options that change nothing for the look: its own -threads 1 comes after them.
  static bool OnlyThreadCounts(const std::vector<std::string>& inputOptions) {
    for (std::size_t i = 0; i < inputOptions.size(); i += 2) {
      if (inputOptions[i] != "-threads" || i + 1 >= inputOptions.size()) return false;
    }
    return true;
  }

  // "n:   0 pts:123366667 pts_time:123.367 ..." -> 123366667.
  static std::optional<std::int64_t> ShowinfoPts(std::string_view line) {
    const std::size_t at = line.find(" pts:");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view text = line.substr(at + 5);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::int64_t pts = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pts);
    if (ec != std::errc() || (end != text.data() + text.size() && *end != ' ')) return std::nullopt;
    return pts;
  }

  // "... 25 fps, 25 tbr, 12800 tbn" -> 12800 ("90k tbn" -> 90000).
  static double TicksPerSecond(std::string_view line) {
    const std::size_t at = line.find(" tbn");
    if (at == std::string_view::npos) return 0.0;
    std::size_t begin = line.rfind(' ', at - 1);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    std::string_view text = line.substr(begin, at - begin);
    double scale = 1.0;
    if (!text.empty() && text.back() == 'k') {
      scale = 1000.0;
      text.remove_suffix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value * scale : 0.0;
  }

  struct Look {
    FirstFrame first;
    DecodeCheck check;
  };

  const EncodePlan& plan_;
  const std::string& video_;
  double scriptRate_;  // above 0: a decode script asks for this constant rate
  bool unindexed_;
  ToolSession& session_;
  ProgressPoster& progress_;
  std::ostream& log_;
  double progressCap_ = 1.0;
  double finishedSeconds_ = 0.0;
  double lookAheadStart_ = 0.0;
  std::optional<double> primingSeconds_;  // once worked out
  double nextLookEnd_ = 0.0;
  double nextFirstEnd_ = 0.0;
  // The next clip's first frame once looked for: nothing inside when there is none.
  std::optional<std::optional<double>> nextFirst_;
  std::atomic<bool> lookDropped_{false};
  // Last: a look still running is waited for before anything it reads goes.
  std::future<Look> lookAhead_;
  std::future<std::optional<double>> nextLook_;
};

// The source's facts read in this process; ffprobe where the library cannot open it here.
bool ProbeSource(const std::string& video, engine::MediaFacts& facts, std::string& error) {
  return ReadSourceFacts(video, facts, error) ||
         engine::ProbeMedia(video, engine::kProbeBasic, facts, error);
}

// A pipe or a device where the source should be would keep ffmpeg (and this tool, in open())
// waiting for ever, out of reach of the Stop button. Opened without waiting and looked at.
bool IsReadableRegularFile(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) why = "not a regular file (a pipe, a device or a folder)";
  return regular;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::uint64_t FileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ffmpeg's rm muxer writes every video stream as RealVideo 1.0/2.0.
bool CarriesOldRealVideo(const std::string& video, const Watch& watch, std::ostream& log,
                         std::string& codec) {
  const auto lines = RunProbe({"-select_streams", "v:0", "-show_entries", "stream=codec_name",
                               "-of", "csv=p=0", FilePath(video)},
                              watch, log);
  codec = lines && !lines->empty() ? lines->front() : "unknown";
  return codec == "rv10" || codec == "rv20";
}

// The rate after `flag` ("-b:v", "2500k") in kilobits a second; 0 when not given.
double KilobitsAfter(const std::vector<std::string>& options, std::string_view flag) {
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] != flag) continue;
    const std::string& value = options[i + 1];
    double number = 0.0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || number <= 0.0) return 0.0;
    const std::string_view unit(end, static_cast<std::size_t>(value.data() + value.size() - end));
    if (unit == "k") return number;
    if (unit == "M") return number * 1000.0;
    return unit.empty() ? number / 1000.0 : 0.0;
  }
  return 0.0;
}

}  // namespace

// ffprobe's lines for every stream's packets from `from` for `span` seconds, with the streams
// and the file's start.
static std::optional<std::vector<std::string>> ProbeStreamPacketLines(const std::string& video,
                                                                      double from, double span,
                                                                      const Watch& watch,
                                                                      std::ostream& log) {
  return RunProbe({"-read_intervals", "+" + Seconds(std::max(0.0, from)) + "%+" + Seconds(span),
                   "-show_entries",
                   "packet=stream_index,pts_time,dts_time,duration_time,size,flags:"
                   "stream=index,codec_type:stream_disposition=attached_pic:format=start_time",
                   "-of", "compact=p=1:nk=0", FilePath(video)},
                  watch, log);
}

// A lossless clip of at most the limit from the request's start: from the first clean key frame
// at or after it to the last one that keeps the clip within the limit (chosen from the
// source's packet sizes, then checked on the written file), padded to the limit unless it holds
// the rest of the range. `bytesPerSecond` is the source's average rate (0 when unknown).
static SizeFitOutcome CopyWithinSize(const std::string& video, const VaduRequest& request,
                                     const std::string& muxer, double remaining,
                                     double bytesPerSecond, const Watch& watch,
                                     ProgressPoster& progress, std::ostream& log) {
  SizeFitRequest fit;
  fit.start = request.startSeconds;
  fit.remaining = remaining;
  fit.limitBytes = request.sizeLimitMiB * 1048576ull;
  fit.muxer = muxer;

  // Read from a little before the start (a seek may land past it), through what the limit
  // holds at the source's rate, and further while that does not decide the clip.
  constexpr double kReadBefore = 2.0;
  constexpr double kPastRangeEnd = 10.0;  // to find the key frame the last clip ends on
  const double toRangeEnd = remaining + kReadBefore + kPastRangeEnd;
  double span = bytesPerSecond > 0.0
                    ? kReadBefore + 4.0 + 1.5 * static_cast<double>(fit.limitBytes) / bytesPerSecond
                    : toRangeEnd;
  std::vector<StreamPacket> packets;
  for (int reading = 0;; ++reading) {
    span = std::min(span, toRangeEnd);
    const double from = request.startSeconds - kReadBefore;
    const auto lines = ProbeStreamPacketLines(video, from, span, watch, log);
    if (!lines) {
      SizeFitOutcome unread;
      unread.kind = watch.Cancelled() ? SizeFitOutcome::kCancelled : SizeFitOutcome::kUnreadable;
      unread.error = "ffprobe cannot list the source's packets";
      return unread;
    }
    packets = ParseStreamPacketLines(*lines);
    double last = 0.0;
    for (const StreamPacket& p : packets) last = std::max(last, p.time);
    // A file that ends inside the reading ends the range too.
    fit.packetsReachEnd = span >= toRangeEnd || last < std::max(0.0, from) + span - 2.0;
    if (PacketsSuffice(fit, packets) || reading == 3) break;
    span *= 2.0;
  }
  progress.ReportClipFraction(0.1);

  // Each cut goes beside the clip, and only one that fits takes the clip's name.
  const std::string part = request.output + ".quillet-" + std::to_string(::getpid()) + ".part";
  struct RemovePart {
    const std::string& path;
    ~RemovePart() { ::unlink(path.c_str()); }
  } removePart{part};
  ::unlink(request.output.c_str());
  int cuts = 0;
  const auto cut = [&](double length, bool toEnd) {
    CopyCutRequest cutRequest;
    cutRequest.input = video;
    cutRequest.output = part;
    cutRequest.muxer = muxer;
    cutRequest.startSeconds = request.startSeconds;
    cutRequest.lengthSeconds = length;
    cutRequest.mode = CopyCut::kKeyFrame;
    cutRequest.endNoLaterThanAsked = !toEnd;
    const double base = 0.1 + 0.4 * std::min(cuts++, 2);
    const CopyCutResult result = CutByCopy(
        cutRequest, [&](double f) { progress.ReportClipFraction(base + 0.4 * f); },
        [&] { return watch.Cancelled(); });
    FitTrial trial;
    trial.ok = result.ok;
    trial.cancelled = result.cancelled;
    trial.noKeyFrameInRange = result.noKeyFrameInRange;
    trial.undecodable = result.undecodable;
    trial.error = result.error;
    trial.endSeconds = result.endSeconds;
    trial.bytes = result.ok ? FileSize(part) : 0;
    if (result.ok) {
      log << "vadu: key-frame copy of " << result.frames << " frames from "
          << result.firstFrameSeconds << " s to " << result.endSeconds << " s: " << trial.bytes
          << " bytes\n";
    }
    return trial;
  };
  const auto keep = [&](std::string& error) {
    if (::rename(part.c_str(), request.output.c_str()) == 0) return true;
    error = "cannot put the clip in place at " + request.output + ": " + std::strerror(errno);
    return false;
  };
  SizeFitOutcome outcome = FitCopyToSize(fit, packets, cut, keep);
  if (outcome.kind != SizeFitOutcome::kDone) {
    ::unlink(request.output.c_str());
    return outcome;
  }
  std::string error;
  if (!outcome.reachedEnd && !PadToSize(request.output, muxer, fit.limitBytes, error))
    log << "vadu: " << error << '\n';
  return outcome;
}

namespace {

// The finished clip takes its name, or the next free one when another program took that
// meanwhile; the log's result line says which. Called last, once nothing reads the clip any
// more: from here on it is in the user's folder.
bool PlaceClip(OutputPartFolder& part, const std::string& clipName, const std::string& wanted,
               bool otherNameAllowed, std::ostream& log) {
  std::string placed;
  std::string error;
  if (!part.Place(clipName, clipName, otherNameAllowed, placed, error)) {
    log << "vadu: " << error << '\n';
    return false;
  }
  if (placed != wanted) log << "vadu: " << wanted << " was taken; the clip is " << placed << '\n';
  log << ResultLine(placed) << std::endl;
  return true;
}

}  // namespace

int RunVadu(const std::vector<std::string>& args, ToolSession& session, std::ostream& log) {
  const Watch watch{&session};
  VaduRequest request;
  std::string error;
  if (!ParseRequest(args, request, error)) {
    log << "vadu: bad command line: " << error << '\n';
    return kToolFailed;
  }
  EncodePlan plan;
  if (!TranslateTemplate(request.templateWords, plan, error)) {
    log << "vadu: refused the encoder options: " << error << '\n';
    return kToolFailed;
  }
  if (request.decodeThreads > 0) {
    // Before -i: the decoder's threads, for every ffmpeg run of this clip.
    plan.inputOptions.insert(plan.inputOptions.end(),
                             {"-threads", std::to_string(request.decodeThreads)});
  }
  if (watch.Cancelled()) return kToolCancelled;

  std::string video = request.input;
  double scriptRate = 0.0;
  if (!IsReadableRegularFile(request.input, error)) {
    log << "vadu: cannot read the input " << request.input << ": " << error << '\n';
    return kToolFailed;
  }
  const DecodeScriptSource script = ReadDecodeScriptFile(request.input);
  switch (script.kind) {
    case DecodeScriptKind::kScript:
      video = script.videoPath;
      scriptRate = plan.videoCopy ? 0.0 : script.framesPerSecond;
      log << "vadu: " << request.input << " is a decode script for " << video;
      if (scriptRate > 0.0)
        log << ", read at a constant " << scriptRate << " frames per second\n";
      else
        log << "; a copied video keeps its own frame rate\n";
      break;
    case DecodeScriptKind::kDamagedScript:
      log << "vadu: " << request.input << " looks like a decode script but its first line "
          << "cannot be read\n";
      return kToolFailed;
    case DecodeScriptKind::kNotScript:
      break;
  }
  if (video != request.input && !IsReadableRegularFile(video, error)) {
    log << "vadu: cannot read the input " << video << ": " << error << '\n';
    return kToolFailed;
  }
  if (SameFile(video, request.output)) {
    log << "vadu: the output " << request.output << " is the input itself\n";
    return kToolFailed;
  }
  if (struct stat found {}; ::stat(video.c_str(), &found) == 0) {
    g_watchedSource = SourceIdentity{video, found};
  }
  if (plan.needsRealVideoSource) {
    std::string codec;
    if (!CarriesOldRealVideo(video, watch, log, codec)) {
      log << "vadu: format=rm only carries RealVideo 1.0 or 2.0 copied from the source; the "
          << "source's video is " << codec << '\n';
      return kToolFailed;
    }
  }

  // Everything is written in a private folder beside the clip's name, which the clip takes
  // only once it is whole.
  const std::string wanted = request.output;
  OutputPartFolder part;
  if (!part.Create(std::filesystem::path(wanted).parent_path().string(), error)) {
    log << "vadu: " << error << '\n';
    return kToolFailed;
  }
  const std::string clipName = std::filesystem::path(wanted).filename().string();
  request.output = part.PathOf(clipName);

  ProgressPoster progress(
      [&session](std::uint32_t kind, std::int64_t value) { session.PostProgress(kind, value); },
      kProgressSpacing);
  ClipEncoder encoder(plan, video, scriptRate, session, progress, log);
  // The first picture is looked for while the source is probed: a clip's fixed cost is
  // most of a short clip's time.
  encoder.LookAhead(request.startSeconds, request.sizeLimitMiB == 0 ? request.lengthSeconds : 0.0);

  // A copy of a file without pictures (sound only) has no frames to cut at: ffmpeg copies it.
  bool soundOnly = false;
  engine::MediaFacts sourceFacts;
  if (!plan.keepAllStreams) {
    engine::MediaFacts& facts = sourceFacts;
    std::string probeError;
    if (ProbeSource(video, facts, probeError)) {
      std::string notes;
      if (!FitPlanToSource(facts, plan, notes, error)) {
        log << "vadu: " << error << '\n';
        return kToolFailed;
      }
      if (!notes.empty()) log << "vadu: " << notes;
    } else {
      log << "vadu: ffprobe cannot read the source (" << probeError << "); ffmpeg chooses its "
          << "streams\n";
    }
  } else {
    engine::MediaFacts& facts = sourceFacts;
    std::string probeError;
    soundOnly = ProbeSource(video, facts, probeError) &&
                !facts.hasVideo && facts.hasAudio;
  }

  StatusBlock& block = session.Block();
  // Whatever ffmpeg left behind of a clip that did not succeed is no clip.
  const auto fail = [&](int code) {
    ::unlink(request.output.c_str());
    return code;
  };
  double duration = 0.0;
  bool reachedEnd = false;
  ClipPlan checkPlan;  // what the written clip must hold

  bool cutByCopy = false;
  if (request.sizeLimitMiB == 0 && plan.videoCopy && plan.audioCopy && !soundOnly) {
    // A copy cut by length: at key frames, or exactly with its seams encoded again.
    CopyCutRequest cut;
    cut.input = video;
    cut.output = request.output;
    cut.muxer = plan.muxer;
    cut.startSeconds = request.startSeconds;
    cut.lengthSeconds = request.lengthSeconds;
    cut.mode = request.cut == "keyframe" ? CopyCut::kKeyFrame : CopyCut::kExact;
    // A clip as long as the job's whole range is its only one: no clip starts on the key
    // frame after its end, so a key-frame copy of it ends at the range's last picture.
    cut.endAtLastPicture = block.rangeLength > 0.0 &&
                           std::abs(block.rangeLength - request.lengthSeconds) < 2e-6;
    CopyCutResult result = CutByCopy(
        cut, [&](double fraction) { progress.ReportClipFraction(fraction); },
        [&] { return watch.Cancelled(); });
    if (!result.ok && result.exactUnavailable && request.cut == "exact") {
      // Asked for by name: said, never replaced behind the user's back. The job offers the
      // key-frame cut.
      log << "vadu: " << kExactCutUnavailableSign << part.Shown(result.error) << '\n';
      return fail(kToolFailed);
    }
    if (!result.ok && result.exactUnavailable) {
      // Exact where the codec can be encoded again, else at key frames: a command line that
      // names no way of cutting still cuts a WebM, FLV or Windows Media file without loss.
      log << "vadu: " << part.Shown(result.error) << "; cutting at key frames instead\n";
      cut.mode = CopyCut::kKeyFrame;
      result = CutByCopy(
          cut, [&](double fraction) { progress.ReportClipFraction(fraction); },
          [&] { return watch.Cancelled(); });
    }
    if (result.cancelled) return fail(kToolCancelled);
    if (result.noKeyFrameInRange || result.undecodable) {
      // A copy from the key frame before the start would overlap the clip before this one,
      // or start on the same pictures that did not decode.
      log << "vadu: " << part.Shown(result.error) << '\n';
      return fail(kToolFailed);
    }
    if (result.ok) {
      cutByCopy = true;
      log << "vadu: " << (cut.mode == CopyCut::kExact ? "exact" : "key-frame") << " cut of "
          << result.frames << " frames from " << result.firstFrameSeconds << " s to "
          << result.endSeconds << " s, " << result.encodedFrames << " of them encoded again\n";
      duration = result.durationSeconds;
      checkPlan.pictures = result.frames;
    } else {
      // Containers whose reading the frame-level cut does not manage: ffmpeg copies from the
      // key frame at or before the start, every stream kept.
      log << "vadu: " << part.Shown(result.error) << "; ffmpeg copies from the key frame before the start\n";
    }
  }
  if (cutByCopy) {
    // Written and checked above.
  } else if (request.sizeLimitMiB == 0) {
    const EncodedPiece piece = encoder.Encode(request.startSeconds, request.lengthSeconds, 0,
                                              request.output);
    if (piece.cancelled) return fail(kToolCancelled);
    if (!piece.ok) {
      log << "vadu: " << part.Shown(piece.error) << '\n';
      return fail(kToolFailed);
    }
    checkPlan.soundFramesOff = plan.audioCopy ? 1.0 : 2.0;
    // ffmpeg ended cleanly, wrote its trailer and said how much it wrote: that is a whole
    // clip, and a clip cut by length leaves no position that a later clip starts from, so
    // its reported time serves. Starting ffprobe as well would cost as much as a whole
    // stream copy. Without that report, read it from the file.
    duration = encoder.FinishedSeconds();
    if (!(duration > 0.0) || FileSize(request.output) == 0) {
      duration = ProbeClipDuration(request.output, log);
    }
  } else {
    const double remaining = block.rangeLength - block.rangePosition;
    if (!std::isfinite(remaining)) {
      log << "vadu: the status record holds no usable range length\n";
      return kToolFailed;
    }
    if (remaining <= 0.0) {
      // The range is used up: nothing to cut, and no empty file for the job to find.
      log << "vadu: nothing of the marked range is left from " << request.startSeconds
          << " s; no clip written\n";
      ::unlink(request.output.c_str());
      return kToolDone;
    }
    const std::string muxer = plan.muxer.empty() ? MuxerForFileName(request.output) : plan.muxer;
    bool sized = false;
    if (plan.videoCopy && plan.audioCopy && !soundOnly) {
      // A lossless clip ends on a key frame and the next starts on it, so no picture is lost
      // or shown twice. ffmpeg's stop at a size would end it inside a group of pictures, and
      // some muxers (Matroska) hold back far more than that stop allows for.
      const double bytesPerSecond = sourceFacts.durationSeconds > 0.0
                                        ? static_cast<double>(FileSize(video)) / sourceFacts.durationSeconds
                                        : 0.0;
      const SizeFitOutcome fit = CopyWithinSize(video, request, muxer, remaining, bytesPerSecond,
                                                watch, progress, log);
      switch (fit.kind) {
        case SizeFitOutcome::kDone:
          sized = true;
          duration = fit.endSeconds - request.startSeconds;
          // The job ends once the position reaches the range's length.
          reachedEnd = fit.reachedEnd;
          break;
        case SizeFitOutcome::kCancelled:
          return fail(kToolCancelled);
        case SizeFitOutcome::kFailed:
          log << "vadu: " << part.Shown(fit.error) << '\n';
          return fail(kToolFailed);
        case SizeFitOutcome::kUnreadable:
          // Containers whose reading the frame-level cut does not manage: ffmpeg stops the
          // copy at the size.
          log << "vadu: " << part.Shown(fit.error) << "; ffmpeg copies up to the size instead\n";
          break;
      }
    }
    if (!sized) {
      SizeRunRequest sizeRequest;
      sizeRequest.start = request.startSeconds;
      sizeRequest.rangeRemaining = remaining;
      sizeRequest.limitBytes = request.sizeLimitMiB * 1048576ull;
      sizeRequest.output = request.output;
      sizeRequest.muxer = muxer;
      if (!plan.videoCopy) {
        double kbps =
            KilobitsAfter(plan.videoOptions, "-b:v") + KilobitsAfter(plan.audioOptions, "-b:a");
        if (KilobitsAfter(plan.videoOptions, "-b:v") == 0.0 && sourceFacts.durationSeconds > 0.0) {
          // A constant quality states no rate: the source's own stands for it, as in the
          // job's check of the smallest size.
          kbps = static_cast<double>(FileSize(video)) * 8.0 / 1000.0 / sourceFacts.durationSeconds;
        }
        sizeRequest.heldBackBytes = static_cast<std::uint64_t>(
            kbps * 1000.0 / 8.0 * EncoderHoldSeconds(plan.videoCodec));
      }
      encoder.CapProgress(0.99);
      const SizeRunResult result = RunSizeLimited(
          sizeRequest,
          [&](double start, double length, std::uint64_t stopAtBytes, const std::string& output) {
            return encoder.Encode(start, length, stopAtBytes, output);
          },
          [&](const std::string& path) { return ProbeClipDuration(path, log); });
      if (result.resultCode == kToolCancelled || watch.Cancelled()) return fail(kToolCancelled);
      if (result.resultCode != kToolDone) {
        log << "vadu: " << (result.error.empty() ? "the size-limited clip failed" : part.Shown(result.error))
            << '\n';
        return fail(kToolFailed);
      }
      if (!result.note.empty()) log << "vadu: " << result.note << '\n';
      duration = result.durationSeconds;  // probed by the size run once the file was final
      checkPlan.soundAsLongAsPicture = false;
      // The job stops once the position reaches the range's length: a clip that holds the
      // rest of the range says so exactly, whatever its probed length.
      reachedEnd = result.reachedEnd;
    }
  }

  if (watch.Cancelled()) return fail(kToolCancelled);
  if (!FileExists(request.output) || !(duration > 0.0)) {
    log << "vadu: " << wanted << " did not come out as a readable clip (the input may "
        << "be damaged, or the start lies past its end)\n";
    return fail(kToolFailed);
  }
  // A clip is made only once it reads back whole; one that does not is removed.
  const ClipCheck check =
      CheckWrittenClip(request.output, checkPlan, [&] { return watch.Cancelled(); });
  if (check.cancelled) return fail(kToolCancelled);
  if (!check.ok) {
    log << "vadu: " << part.Shown(check.reason) << '\n';
    return fail(kToolFailed);
  }
  block.rangePosition = reachedEnd ? block.rangeLength : block.rangePosition + duration;
  if (!PlaceClip(part, clipName, wanted, request.otherNameAllowed, log)) return kToolFailed;
  progress.FinishClip();
  return kToolDone;
}

}  // namespace quillet::tools
