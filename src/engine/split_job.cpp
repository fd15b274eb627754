// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/split_job.h"

#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/format_text.h"
#include "core/paths.h"
#include "core/whole_number.h"
#include "platform/private_folder.h"
#include "platform/process_end.h"
#include "engine/clip_planner.h"
#include "engine/clip_count_limit.h"
#include "media/clip_size_floor.h"
#include "engine/command_builder.h"
#include "engine/copy_containers.h"
#include "engine/copy_starts.h"
#include "engine/disc_image_builder.h"
#include "engine/exact_cut_check.h"
#include "engine/key_frame_snap.h"
#include "media/media_probe.h"
#include "protocol/part_folder.h"
#include "engine/plan_maker.h"
#include "engine/segment_join.h"

namespace quillet {
namespace {

constexpr int kEncoderWaitSliceMs = 50;
constexpr char kSoundOnlyRefused[] =
    "This file holds sound only, no video, so it cannot be made into video clips.\nSelect "
    "\"Original Format (Stream Copy)\" to cut it as it is, or open a video file.";
constexpr char kCopyRefused[] =
    "Doesn't support splitting this video to the output format same as original video.\nPlease "
    "select another output format to try again.\n\n";

// Whether the source's streams can go into Matroska. A source that cannot be read is left to
// the tool, which reports its own failure.
bool FitsMatroska(const std::string& sourcePath) {
  media::MediaFacts facts;
  std::string error;
  if (!media::ProbeMedia(sourcePath, media::kProbeBasic, facts, error)) return true;
  return MatroskaCarries(facts.videoCodec) && MatroskaCarries(facts.audioCodec);
}
constexpr double kBytesPerMegabyte = 1048576.0;

constexpr char kFailedText[] = "Fail to split the video! \n";

std::int64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ffmpeg's and our tool's words for a stream that the chosen container cannot carry. Only
// then is the copy profile's advice to pick another format the right one.
bool IsFormatRefusal(const std::string& reason) {
  std::string lower = reason;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static constexpr const char* kSigns[] = {
      "could not find tag for codec", "not currently supported in container",
      "codec not supported", "unsupported codec", "does not support", "not supported by",
      "could not write header", "incorrect codec parameters", "only carries",
      "muxer does not support", "is not supported in"};
  for (const char* sign : kSigns) {
    if (lower.find(sign) != std::string::npos) return true;
  }
  return false;
}

// The path the tool gave the clip planned as `planned`: its result line names it when the
// planned name was taken meanwhile. Only the file's name is taken from there, in the planned
// clip's folder.
std::string PlacedClipPath(const std::string& planned, const ToolEnd& end) {
  if (end.line.files.empty()) return planned;
  const std::string& said = end.line.files.front();
  const std::string name = said.substr(said.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") return planned;
  return FolderOfPath(planned) + name;
}

std::string RecordFailedText() {
  return std::string("Error! No status record can be made for the tool: ") + std::strerror(errno);
}

// The same job with its copy cut at key frames.
Job WithKeyFrameCut(const Job& job) {
  Job changed = job;
  changed.choice.copy_cut = static_cast<int>(CopyCutMode::kKeyFrame);
  return changed;
}

}  // namespace

void SplitJobDriver::Tell(const char* text) {
  ctx_.reporter.ShowMessage(text, ctx_.displayName, MessageButtons::kOk);
}

void SplitJobDriver::OnStopSplitting() {
  if (ctx_.reporter.ShowMessage(kStopQuestionText, "Warning", MessageButtons::kOkCancel) ==
      MessageAnswer::kOk) {
    ctx_.record.RequestCancel();
  }
}

void SplitJobDriver::StopWithoutAsking() { ctx_.record.RequestCancel(); }

std::string StoppedJobText(int clipsKept) {
  std::string text = "The splitting was stopped. ";
  if (clipsKept == 0) {
    text += "No clip was finished";
  } else {
    text += FormatText("%d finished %s kept", clipsKept, clipsKept == 1 ? "clip is" : "clips are");
  }
  return text + "; the clip that was being written was removed.";
}

void SplitJobDriver::ReportClipMade(const ClipReport& clip) {
  ++clipsMade_;
  if (holdClipReports_) {
    heldClipReports_.push_back(clip);
    return;
  }
  ctx_.reporter.ClipMade(clip);
}

void SplitJobDriver::ReportHeldClips() {
  std::vector<ClipReport> held = std::move(heldClipReports_);
  heldClipReports_.clear();
  holdClipReports_ = false;
  std::stable_sort(held.begin(), held.end(), [](const ClipReport& a, const ClipReport& b) {
    return a.clipIndex < b.clipIndex;
  });
  for (const ClipReport& clip : held) ctx_.reporter.ClipMade(clip);
}

void SplitJobDriver::RunUnit(const Job& job, const Plan& plan, int unitIndex,
                             std::function<bool(const PlanUnit&)> takenNameHolds) {
  givenPlan_ = &plan;
  onlyUnit_ = unitIndex;
  takenNameHolds_ = std::move(takenNameHolds);
  Run(job);
  givenPlan_ = nullptr;
  onlyUnit_ = -1;
  takenNameHolds_ = nullptr;
}

void SplitJobDriver::Run(const Job& job) {
  lastJobCompleted_ = false;
  lastResult_ = -1;
  clipsMade_ = 0;
  if (job.sourcePath.empty()) return Tell("Please open a video file at first!");
  // A pipe put in the video's place would hold the tool (and ffmpeg) in open() for ever.
  if (!IsRegularFile(job.sourcePath)) {
    return Tell(FormatText(kSourceNotFileText, job.sourcePath.c_str()));
  }
  if (job.outputFolder.empty()) {
    return Tell("Please select a directory to save the output video files!");
  }
  DiscImageBuilder discs(ctx_, job);
  if (!discs.CheckDiscLabel()) return;
  if (!FolderExists(job.outputFolder) && !CreateFolderPath(job.outputFolder)) {
    return Tell("Create output directory failed!\nPlease change a output directory to try again!");
  }
  if (!(job.markStart < job.markEnd)) return Tell("The marked range is empty, can't split!");
  if (!job.segments.empty() && job.split.mode == kSplitEveryMegabytes) {
    return Tell(kSegmentsBySizeText);
  }
  if (job.source.soundOnly && job.Profile() && !IsOriginalProfile(*job.Profile())) {
    return Tell(kSoundOnlyRefused);
  }
  // Without a profile there is no template to run; say so instead of failing later.
  const OutputProfile* profile = job.Profile();
  if (!profile) {
    ctx_.reporter.ShowMessage("Fail to get output format settings. ", ctx_.executableTitle,
                              MessageButtons::kOk);
    return;
  }

  // Clips of N MB that cannot hold the container's own data and a second of the stream are
  // refused before anything runs, not after a whole encode.
  if (!SizeLimitHoldsAClip(job)) return;
  // A clip without a picture of its own is never made.
  if (const std::string refusal = TooManyClipsText(job.Request(), job.source.frameRate);
      !refusal.empty()) {
    return Tell(refusal.c_str());
  }

  ctx_.reporter.StopPlayback();
  const SplitRequest request = job.Request();
  // The plan's count until the clips to make are known.
  plannedCount_ = clipCount_ = CountClips(request);

  // A lossless copy that cannot keep the source's container goes into Matroska: said once,
  // before the job, so the .mkv clips come as no surprise.
  const bool intoMatroska =
      IsOriginalProfile(*profile) && CopyContainerFor(job.sourcePath).intoMatroska;
  // Nor can Matroska take every old codec (RealVideo 1 and 2, RealAudio): refused before any
  // tool runs.
  if (intoMatroska && !FitsMatroska(job.sourcePath)) return Tell(kCopyRefused);
  // An exact cut that cannot be done is said before any clip is written, never replaced
  // without a word.
  if (const std::string obstacle = ExactCutObstacleOf(job); !obstacle.empty()) {
    // A unit of a plan keeps the plan's cut: another cut would be another plan.
    if (givenPlan_) {
      Tell(FormatText(kExactCutRefusedText, obstacle.c_str()));
      lastResult_ = kToolFailed;
      return;
    }
    if (!TakeKeyFrameCut(job, obstacle)) return;
    return Run(WithKeyFrameCut(job));
  }
  if (intoMatroska) {
    Tell("This video's container cannot be written again, so the clips are copied into MKV "
         "files.");
  }

  // The job's working files and the tools' logs live in a folder of the job's own, gone with
  // the job unless the job failed.
  platform::JobFolder folder;
  keptWorkFolder_.clear();
  ctx_.workFolder = folder.Create(ctx_.tempFolder) ? folder.Path() : ctx_.tempFolder;
  ctx_.runner.SetLogFolder(ctx_.workFolder);
  TakePlan(job);
  if (!EveryCommandFits(job)) return;

  ctx_.progress.SetBusy(true, clipCount_, IsDiscImageProfile(*profile));
  clipList_.clear();
  madeClips_.clear();
  failedRunLog_.clear();
  lastRunLog_.clear();
  failedRunEnd_ = {};
  // The file every clip is cut from; a replaced or rewritten one stops the job.
  if (::stat(job.sourcePath.c_str(), &source_) != 0) source_ = {};

  StatusBlock& block = ctx_.Block();
  StoreShared(block.jobFlag, 1);
  block.hwndNotify = kToolPipeDescriptor;
  StoreShared(block.cancelRequest, 0);
  StoreShared(block.resultCode, kToolFailed);
  StoreShared(block.cpuUsage, job.cpuUsage);
  block.rangePosition = 0.0;
  block.rangeLength = job.markEnd - job.markStart;
  // Clips cut exactly are removed when the tool finds that the cut cannot be done and the job
  // is made again at key frames: the window and the command line hear only of clips that stay.
  const bool mayCutAgain = !givenPlan_ && job.exactCutFallback != ExactCutFallback::kRefuse &&
                           IsOriginalProfile(*profile) &&
                           CopyCutFromSetting(job.choice.copy_cut) == CopyCutMode::kExact;
  heldClipReports_.clear();
  // A join's clips are told of only as the one file they make.
  const bool joining = !givenPlan_ && job.joinSegments && !job.segments.empty();
  holdClipReports_ = mayCutAgain || joining;

  // A disc image unit alone images the clip its plan names.
  const PlanUnit* onlyDisc =
      givenPlan_ && onlyUnit_ >= 0 &&
              plan_.units[static_cast<std::size_t>(onlyUnit_)].step == PlanStep::kDiscImage
          ? &plan_.units[static_cast<std::size_t>(onlyUnit_)]
          : nullptr;
  if (onlyDisc) {
    clipList_.push_back(onlyDisc->output);
    StoreShared(block.resultCode, kToolDone);
  }
  // A tool that could not start, or a join or disc step that failed, has said what it had
  // to say. A clip unit alone leaves its image to the plan's disc image unit.
  const bool discStep = !givenPlan_ || onlyDisc;
  bool finished = onlyDisc || RunClips(job);
  bool joinFailed = false;
  if (finished && joining && !givenPlan_ && LoadShared(block.resultCode) == kToolDone) {
    finished = JoinClips(job);
    joinFailed = !finished;
  }
  if (finished && discStep && LoadShared(block.resultCode) == kToolDone) {
    finished = RunDiscStep(job);
  }
  ctx_.progress.SetBusy(false);
  if (finished) lastResult_ = LoadShared(block.resultCode);
  if (joinFailed) lastResult_ = kToolFailed;
  // The tool found what the facts before the job did not show (the seams would not encode or
  // decode cleanly): it wrote nothing for that clip, and the job is offered again at key
  // frames. Exactly cut clips beside key-frame ones would leave gaps, so this job's clips go.
  if (lastResult_ == kToolFailed && mayCutAgain) {
    const std::string& obstacle = failedRunEnd_.line.exactCutUnavailable;
    if (!obstacle.empty()) {
      for (const std::string& clip : madeClips_) ::unlink(clip.c_str());
      madeClips_.clear();
      heldClipReports_.clear();
      holdClipReports_ = false;
      clipsMade_ = 0;
      lastResult_ = -1;
      if (!TakeKeyFrameCut(job, obstacle)) {
        if (onJobEnded_) onJobEnded_(false);
        return;
      }
      return Run(WithKeyFrameCut(job));
    }
  }
  ReportHeldClips();
  const bool keep = lastResult_ != kToolDone && lastResult_ != kToolCancelled;
  if ((keep || ctx_.keepWorkFolder) && !folder.Path().empty()) {
    folder.Keep();
    keptWorkFolder_ = folder.Path();
  }
  if (!finished) return;
  ShowOutcome(*profile);
}

std::string SplitJobDriver::ExactCutObstacleOf(const Job& job) const {
  const OutputProfile& profile = *job.Profile();
  if (!IsOriginalProfile(profile) || job.split.mode == kSplitEveryMegabytes ||
      job.source.soundOnly || CopyCutFromSetting(job.choice.copy_cut) != CopyCutMode::kExact) {
    return {};
  }
  media::MediaFacts facts;
  std::string error;
  // A source that cannot be read is left to the tool, which says what it finds.
  if (!media::ProbeMedia(job.sourcePath, media::kProbeBasic, facts, error)) return {};
  return ExactCutObstacle(facts);
}

bool SplitJobDriver::TakeKeyFrameCut(const Job& job, const std::string& why) {
  switch (job.exactCutFallback) {
    case ExactCutFallback::kAsk:
      if (ctx_.reporter.ShowMessage(FormatText(kExactCutQuestionText, why.c_str()),
                                    ctx_.displayName,
                                    MessageButtons::kOkCancel) == MessageAnswer::kOk) {
        return true;
      }
      lastResult_ = kToolCancelled;
      return false;
    case ExactCutFallback::kKeyFrame:
      Tell(FormatText(kExactCutFallbackText, why.c_str()));
      return true;
    case ExactCutFallback::kRefuse:
      break;
  }
  Tell(FormatText(kExactCutRefusedText, why.c_str()));
  lastResult_ = kToolFailed;
  return false;
}

bool SplitJobDriver::SizeLimitHoldsAClip(const Job& job) {
  if (job.split.mode != kSplitEveryMegabytes) return true;
  const int megabytes = TruncateToInt(job.split.megabytes);
  if (megabytes < 1) return true;  // the planner's own refusal
  const OutputProfile& profile = *job.Profile();
  const std::string extension = IsOriginalProfile(profile)
                                    ? CopyContainerFor(job.sourcePath).clipExtension
                                    : std::string(profile.file_extname);
  const std::int64_t sourceBytes = FileBytes(job.sourcePath);
  const double rate = EstimatedKilobitsPerSecond(profile, job.choice,
                                                 static_cast<std::uint64_t>(sourceBytes),
                                                 job.source.durationSeconds);
  const int smallest = SmallestClipMegabytes(extension, rate, ProfileHoldSeconds(profile));
  if (megabytes >= smallest) return true;
  Tell(FormatText(kSizeLimitTooSmallText, megabytes, extension.c_str(),
                  static_cast<int>(std::lround(rate)), smallest));
  return false;
}

void SplitJobDriver::TakePlan(const Job& job) {
  if (givenPlan_) {
    plan_ = *givenPlan_;
  } else {
    PlanInputs inputs;
    // A key-frame copy leaves out the clips without a key frame of their own.
    if (PlanNeedsKeyFrames(job) && CountClips(job.Request()) >= 2) {
      inputs.keyFrameTimes = job.source.keyFrameTimes;
      // Where the tool's cut starts: groups that decode on their own, not every flagged key
      // frame. The container's flags only where the tool cannot tell.
      if (inputs.keyFrameTimes.empty()) {
        CopyStarts starts = ListCopyStarts(ctx_.moduleFolder, job.sourcePath);
        inputs.keyFrameTimes = std::move(starts.keyFrame);
      }
      media::MediaFacts facts;
      std::string error;
      if (inputs.keyFrameTimes.empty() &&
          media::ProbeMedia(job.sourcePath, media::kProbeKeyFrames, facts, error)) {
        inputs.keyFrameTimes = std::move(facts.keyFrameTimes);
      }
    }
    inputs.workFolder = ctx_.workFolder;
    inputs.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    plan_ = MakePlan(job, inputs);
  }
  unitsToRun_.clear();
  for (const PlanUnit& unit : plan_.units) {
    if (unit.step != PlanStep::kClip) continue;
    if (onlyUnit_ >= 0 && unit.index != onlyUnit_) continue;
    unitsToRun_.push_back(unit.index);
  }
  plannedCount_ = CountClips(job.Request());
  clipCount_ = static_cast<int>(unitsToRun_.size());
}

ClipJob SplitJobDriver::ClipToMake(const SplitRequest& request, int made,
                                   double rangePosition) const {
  const PlanUnit& unit =
      plan_.units[static_cast<std::size_t>(unitsToRun_[static_cast<std::size_t>(made)])];
  if (request.split.mode == kSplitEveryMegabytes) {
    ClipJob clip = PlanClip(request, plannedCount_, unit.clip, rangePosition);
    clip.outputPath = unit.output;
    return clip;
  }
  ClipJob clip;
  clip.clipIndex = unit.clip;
  clip.startSeconds = static_cast<double>(unit.startUs) / 1e6;
  clip.lengthSeconds = static_cast<double>(unit.endUs - unit.startUs) / 1e6;
  clip.outputPath = unit.output;
  return clip;
}

std::string SplitJobDriver::CommandLineFor(const Job& job, int made, const std::string& runName,
                                           double rangePosition) const {
  const PlanUnit& unit =
      plan_.units[static_cast<std::size_t>(unitsToRun_[static_cast<std::size_t>(made)])];
  std::string line;
  if (job.split.mode == kSplitEveryMegabytes) {
    // Each clip starts where the one before ended: its line is made when it starts.
    EncoderCommandBuilder builder(CommandInputs::From(job, runName, ctx_.workFolder));
    line = builder.BuildCommandLine(ClipToMake(job.Request(), made, rangePosition), job.split.mode);
  } else {
    line = UnitCommandLine(unit, runName);
  }
  // A unit run on its own never gives its clip another name: a second run of it would
  // leave a second clip.
  if (givenPlan_) line += " -taken fail";
  return line;
}

int SplitJobDriver::ToolsAtOnce(const Job& job) const {
  // Clips of N MB follow each other: each starts where the last one ended.
  if (job.split.mode == kSplitEveryMegabytes) return 1;
  return std::max(1, std::min(job.parallelTools, clipCount_));
}

namespace {

// One clip's tool while it runs.
struct RunningClip {
  int index = 0;  // among the clips this job runs
  int unit = 0;   // in the plan
  std::string path;
  ClipJob clip;
  double positionBefore = 0.0;  // clips of N MB: where in the range it started
  JobRecord::Run* run = nullptr;
  std::unique_ptr<ToolProcess> tool;
  std::size_t listIndex = 0;  // in the job's clip list
};

}  // namespace

bool SplitJobDriver::RunClips(const Job& job) {
  const SplitRequest request = job.Request();
  const bool bySize = request.split.mode == kSplitEveryMegabytes;
  // One at a time is the same loop with a limit of one; then the job's record follows each
  // run, so that a clip of N MB starts where the last one ended. Several at once each keep a
  // record of their own.
  const int limit = ToolsAtOnce(job);
  const bool carryRecord = limit == 1;
  StatusBlock& block = ctx_.Block();
  const std::string toolPath = ctx_.moduleFolder + kEncoderToolName;
  std::vector<RunningClip> running;
  int next = 0;
  int outcome = kToolDone;
  bool startFailed = false;
  bool stopStarting = false;
  bool sourceChanged = false;

  auto drain = [&](RunningClip& r) {
    r.tool->HandOnProgress([&](std::uint32_t message, std::uint32_t kind, std::int64_t value) {
      if (message == WM_TOOL_PROGRESS) ctx_.progress.OnClipProgress(r.index, r.path, kind, value);
    });
  };
  // Starts clip `next`; false (after saying why) when it cannot be started.
  auto start = [&]() {
    RunningClip r;
    r.index = next;
    r.unit = unitsToRun_[static_cast<std::size_t>(next)];
    r.positionBefore = block.rangePosition;
    r.clip = ClipToMake(request, next, bySize ? r.positionBefore : 0.0);
    r.path = r.clip.outputPath;
    r.run = ctx_.record.BeginRun();
    if (!r.run) {
      Tell(RecordFailedText());
      return false;
    }
    // A tool that ends without a word of its own (killed, crashed) must not pass for the
    // previous clip's success.
    StoreShared(r.run->Block().resultCode, kToolFailed);
    const std::string commandLine = CommandLineFor(job, next, r.run->Name(), r.positionBefore);
    // Times planned during the job can be a digit longer than the check before it assumed.
    if (!CommandFits(next, commandLine)) {
      ctx_.record.EndRun(r.run, false);
      return false;
    }
    r.tool = std::make_unique<ToolProcess>();
    if (!ctx_.runner.StartTool(toolPath, commandLine, *r.tool)) {
      ctx_.record.EndRun(r.run, false);
      // No pipe of its own could be made, or the tool could not be started.
      if (r.tool->StartError().empty()) {
        Tell(std::string("Error! No message pipe can be made for the encoder tool: ") +
             std::strerror(errno));
      } else {
        ctx_.reporter.ShowMessage(kToolStartFailedText, "", MessageButtons::kOk);
      }
      return false;
    }
    r.listIndex = clipList_.size();
    clipList_.push_back(r.path);
    ctx_.progress.SetClip(r.index, r.path);
    running.push_back(std::move(r));
    ++next;
    return true;
  };
  // The clip's tool has ended: takes its clip, or its failure.
  auto finish = [&](RunningClip& r) {
    drain(r);
    int result = LoadShared(r.run->Block().resultCode);
    const ToolEnd& end = r.tool->End();
    lastRunLog_ = r.tool->LogPath();
    ctx_.record.EndRun(r.run, carryRecord);
    const bool unchanged = SourceUnchanged(job);
    // A unit's clip whose name another run of the unit took meanwhile: the file there is
    // the unit's clip when it holds what the plan says.
    bool reused = false;
    if (result != kToolDone && takenNameHolds_ && NameTaken(r.path) &&
        takenNameHolds_(plan_.units[static_cast<std::size_t>(r.unit)])) {
      result = kToolDone;
      reused = true;
    }
    const bool done = result == kToolDone;
    // A tool gives a clip its name only once it is whole, so a failed run left nothing under
    // it (and the name may be another job's by now); a killed one may have left its part
    // folder.
    if (!done || reused) RemovePartFoldersOf(job.outputFolder, r.tool->Pid());
    if (done && !reused) r.path = PlacedClipPath(r.path, end);
    clipList_[r.listIndex] = r.path;
    if (!unchanged) {
      // Cut (in part) from another file than the one planned: no clip of this job.
      if (done && !reused) ::unlink(r.path.c_str());
      sourceChanged = stopStarting = true;
      return;
    }
    if (done) {
      madeClips_.push_back(r.path);
      ctx_.progress.ClipFinished(r.index);
      // What the clip holds: for a key-frame copy, from the key frame it starts at.
      const PlanUnit& unit = plan_.units[static_cast<std::size_t>(r.unit)];
      const double startSeconds =
          bySize ? r.clip.startSeconds : static_cast<double>(unit.heldStartUs) / 1e6;
      const double endSeconds = bySize ? request.markStart + block.rangePosition
                                       : static_cast<double>(unit.heldEndUs) / 1e6;
      ReportClipMade({r.unit, r.path, startSeconds, endSeconds, FileBytes(r.path), reused});
    } else if (outcome == kToolDone) {
      // The first clip that did not succeed decides the job's outcome; no new clip starts,
      // and those running finish.
      outcome = result;
      failedRunLog_ = r.tool->LogPath();
      failedRunEnd_ = end;
    }
    if (!done) stopStarting = true;
    if (bySize) {
      if (block.rangeLength > 0) {
        ctx_.progress.SetJobShareFloor(block.rangePosition / block.rangeLength);
      }
      // The tool says it reached the end of the range by setting the position to its length.
      // A clip short of the limit does not end the job: a container that takes no filler
      // (Matroska, transport streams) leaves every clip short, and the rest of the range
      // would be in no clip. A clip that moved the position nowhere does.
      if (block.rangePosition >= block.rangeLength || !(block.rangePosition > r.positionBefore)) {
        stopStarting = true;
      }
    }
  };

  while (true) {
    while (!stopStarting && static_cast<int>(running.size()) < limit && next < clipCount_) {
      if (ctx_.record.CancelRequested()) {
        outcome = kToolCancelled;
        stopStarting = true;
        break;
      }
      if (!SourceUnchanged(job)) {
        sourceChanged = stopStarting = true;
        break;
      }
      if (!start()) {
        startFailed = stopStarting = true;
        break;
      }
    }
    ctx_.progress.SetClipsRunning(static_cast<int>(running.size()));
    if (running.empty()) break;

    // Wakes when a tool ends or reports; a kernel without pidfds needs the slice.
    std::vector<pollfd> watched;
    for (const RunningClip& r : running) {
      watched.push_back({r.tool->PidFd(), POLLIN, 0});
      watched.push_back({r.tool->ProgressFd(), POLLIN, 0});
    }
    ctx_.pump.Wait(watched, kEncoderWaitSliceMs);
    for (RunningClip& r : running) drain(r);
    ctx_.pump.PumpMessages();

    for (auto it = running.begin(); it != running.end();) {
      if (!it->tool->TryFinish()) {
        ++it;
        continue;
      }
      finish(*it);
      it = running.erase(it);
    }
  }
  if (sourceChanged && !startFailed) {
    TellSourceChanged(job);
    return false;
  }
  if (clipCount_ > 0 && !startFailed) StoreShared(block.resultCode, outcome);
  return !startFailed;
}

bool SplitJobDriver::JoinClips(const Job& job) {
  // In the plan's order, whatever order parallel tools finished in.
  std::vector<std::string> ordered;
  for (const std::string& clip : clipList_) {
    if (std::find(madeClips_.begin(), madeClips_.end(), clip) != madeClips_.end()) {
      ordered.push_back(clip);
    }
  }
  if (ordered.size() < 2) return true;  // one clip is the joined file already
  std::string joined;
  if (!SegmentJoiner(ctx_, job).Join(ordered, joined)) {
    return LoadShared(ctx_.Block().resultCode) == kToolCancelled;
  }
  for (const std::string& clip : ordered) ::unlink(clip.c_str());
  std::stable_sort(heldClipReports_.begin(), heldClipReports_.end(),
                   [](const ClipReport& a, const ClipReport& b) { return a.clipIndex < b.clipIndex; });
  ClipReport report{0, joined, 0.0, 0.0, FileBytes(joined)};
  if (!heldClipReports_.empty()) {
    report.startSeconds = heldClipReports_.front().startSeconds;
    report.endSeconds = heldClipReports_.back().endSeconds;
  }
  heldClipReports_ = {report};
  clipsMade_ = 1;
  madeClips_ = {joined};
  clipList_ = {joined};
  clipCount_ = 1;
  return true;
}

bool SplitJobDriver::RunDiscStep(const Job& job) {
  DiscImageBuilder discs(ctx_, job);
  for (std::size_t k = 0; k < clipList_.size(); ++k) {
    ctx_.progress.SetClip(static_cast<int>(k), clipList_[k], JobPhase::kDiscImage);
    if (!discs.BuildDiscImage()) return false;
    ctx_.progress.ClipFinished(static_cast<int>(k));
  }
  return true;
}

bool SplitJobDriver::CommandFits(int clipIndex, const std::string& line) {
  if (CommandLineFits(line)) return true;
  Tell(FormatText(kCommandTooLongText, clipIndex + 1, line.size(), kCommandLineBytes - 1));
  return false;
}

bool SplitJobDriver::EveryCommandFits(const Job& job) {
  // A run's record name as long as any this job will use.
  const std::string runName = NextRunName(ctx_.record.BaseName()) + "000";
  for (int i = 0; i < clipCount_; ++i) {
    if (!CommandFits(i, CommandLineFor(job, i, runName, 0.0))) return false;
  }
  return true;
}

bool SplitJobDriver::SourceUnchanged(const Job& job) const {
  struct stat now {};
  if (::stat(job.sourcePath.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
  return now.st_dev == source_.st_dev && now.st_ino == source_.st_ino &&
         now.st_size == source_.st_size && now.st_mtim.tv_sec == source_.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == source_.st_mtim.tv_nsec;
}

void SplitJobDriver::TellSourceChanged(const Job& job) {
  Tell(FormatText(kSourceChangedText, job.sourcePath.c_str()));
}

bool SplitJobDriver::LastFailureMayPassOnRetry() const {
  if (lastResult_ == kToolDone || lastResult_ == kToolCancelled) return false;
  // The tool's own word: its disk was full.
  if (failedRunEnd_.line.retry) return true;
  const int status = failedRunEnd_.waitStatus;
  if (status < 0 || !WIFSIGNALED(status)) return false;
  const int signalNumber = WTERMSIG(status);
  return signalNumber == SIGKILL || signalNumber == SIGTERM || signalNumber == SIGHUP;
}

std::string SplitJobDriver::FailureText(const OutputProfile& profile) const {
  // Only this job's failed run: the runner may still hold an earlier job's.
  const std::string& log = failedRunLog_;
  const std::string& reason = failedRunEnd_.line.reason;
  std::string text = IsOriginalProfile(profile) && IsFormatRefusal(reason) ? kCopyRefused
                                                                           : kFailedText;
  // A tool that was killed or crashed could not say why itself.
  const int status = failedRunEnd_.waitStatus;
  if (status >= 0 && (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > kToolCancelled &&
                                                WEXITSTATUS(status) != kToolFatal))) {
    text += "The encoder tool " + platform::ProcessEndText(status) + " before it finished the clip.\n";
  } else if (status >= 0 && !failedRunEnd_.wroteLine) {
    text +=
        "The encoder tool ended without a result (it " + platform::ProcessEndText(status) + ").\n";
  }
  if (!reason.empty()) text += reason + "\n";
  if (!log.empty()) text += "Details: " + log + "\n";
  return text;
}

std::string SplitJobDriver::LastLogLine() const {
  std::ifstream in(LastLogPath());
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  }
  return last;
}

void SplitJobDriver::ShowOutcome(const OutputProfile& profile) {
  const int outcome = LoadShared(ctx_.Block().resultCode);
  lastJobCompleted_ = outcome == kToolDone;
  if (onJobEnded_) onJobEnded_(lastJobCompleted_);
  switch (outcome) {
    case kToolDone:
      return Tell("   Mission complete!    \n");
    case kToolFailed:
      return Tell(FailureText(profile));
    case kToolCancelled:
      return Tell(StoppedJobText(clipsMade_));
    case kToolFatal:
      Tell("Fatal Error! The program must be terminated!");
      ctx_.reporter.EndProcess(99);
      return;
    default:
      return Tell(FormatText("Error! The encoder tool ended with a result this program does not "
                             "know (%d).",
                             outcome));
  }
}

}  // namespace quillet
