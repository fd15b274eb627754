#include "engine/split_job.h"

#include "core/paths.h"
#include "engine/clip_planner.h"
#include "engine/command_builder.h"
#include "engine/disc_image_builder.h"

namespace quillet {
namespace {

constexpr int kEncoderWaitSliceMs = 50;
constexpr double kBytesPerMegabyte = 1048576.0;

}  // namespace

void SplitJobDriver::Tell(const char* text) {
  ctx_.reporter.ShowMessage(text, ctx_.displayName, MessageButtons::kOk);
}

void SplitJobDriver::OnStopSplitting() {
  if (ctx_.reporter.ShowMessage(kStopQuestionText, "Warning", MessageButtons::kOkCancel) ==
      MessageAnswer::kOk) {
    StoreShared(ctx_.Block().cancelRequest, 1);
  }
}

void SplitJobDriver::Run(const Job& job) {
  lastJobCompleted_ = false;
  lastResult_ = -1;
  if (job.sourcePath.empty()) return Tell("Please open a video file at first!");
  if (job.outputFolder.empty()) {
    return Tell("Please select a directory to save the outout video files!");
  }
  DiscImageBuilder discs(ctx_, job);
  if (!discs.CheckDiscLabel()) return;
  if (!FolderExists(job.outputFolder) && !CreateFolderPath(job.outputFolder)) {
    return Tell("Create output directory failed!\nPlease change a output directory to try again!");
  }
  if (!(job.markStart < job.markEnd)) return Tell("The marked range is empty, can't split!");
  // Without a profile there is no template to run; say so instead of failing later.
  const OutputProfile* profile = job.Profile();
  if (!profile) {
    ctx_.reporter.ShowMessage("Fail to get output format settings. ", ctx_.executableTitle,
                              MessageButtons::kOk);
    return;
  }
  if (!ctx_.statusMap.IsOpen()) return Tell("Error!");

  ctx_.reporter.StopPlayback();
  const SplitRequest request = job.Request();
  clipCount_ = CountClips(request);

  ctx_.progress.SetBusy(true, clipCount_, IsDiscImageProfile(*profile));
  clipList_.clear();

  StatusBlock& block = ctx_.Block();
  StoreShared(block.jobFlag, 1);
  block.hwndNotify = ctx_.pump.Pipe().WindowHandle();
  StoreShared(block.cancelRequest, 0);
  StoreShared(block.resultCode, kToolFailed);
  StoreShared(block.cpuUsage, job.cpuUsage);
  block.rangePosition = 0.0;
  block.rangeLength = job.markEnd - job.markStart;

  // A tool that could not start, or a disc step that failed, has said what it had to say.
  const bool finished = RunClips(job) &&
                        (LoadShared(block.resultCode) != kToolDone || RunDiscStep(job));
  ctx_.progress.SetBusy(false);
  if (!finished) return;
  lastResult_ = LoadShared(block.resultCode);
  ShowOutcome(*profile);
}

bool SplitJobDriver::RunClips(const Job& job) {
  const OutputProfile& profile = *job.Profile();
  const SplitRequest request = job.Request();
  StatusBlock& block = ctx_.Block();
  const std::string toolPath = ctx_.moduleFolder + kEncoderToolName;
  EncoderCommandBuilder builder(CommandInputs::From(job, ctx_.regionName, ctx_.tempFolder));

  for (int i = 0; i < clipCount_; ++i) {
    const std::string clipPath =
        MakeClipPath(request, profile.file_extname, profile.profile_shortname, i);
    ctx_.progress.SetClip(i, clipPath);
    clipList_.push_back(clipPath);

    ClipJob clip = PlanClip(request, clipCount_, i, block.rangePosition);
    clip.outputPath = clipPath;
    const std::string commandLine = builder.BuildCommandLine(clip, request.splitMode);
    if (!ctx_.runner.LaunchTool(toolPath, commandLine)) return false;
    ctx_.runner.WaitForTool(kEncoderWaitSliceMs);

    const bool done = LoadShared(block.resultCode) == kToolDone;
    if (done) {
      ctx_.progress.ClipFinished(i);
      const double end = request.splitMode == kSplitEveryMegabytes
                             ? request.markStart + block.rangePosition
                             : clip.startSeconds + clip.lengthSeconds;
      ctx_.reporter.ClipMade({i, clipPath, clip.startSeconds, end,
                              static_cast<std::int64_t>(GetFileSize32(clipPath))});
    }
    if (request.splitMode == kSplitEveryMegabytes) {
      if (block.rangeLength > 0) ctx_.progress.SetJobShareFloor(block.rangePosition / block.rangeLength);
      const double size = GetFileSize32(clipPath);
      const bool cameOutShort = size < request.megabytesValue * kBytesPerMegabyte - 1024.0;
      if (cameOutShort || block.rangeLength - 2.0 <= block.rangePosition) break;
    }
    if (!done) break;
  }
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

void SplitJobDriver::ShowOutcome(const OutputProfile& profile) {
  const int outcome = LoadShared(ctx_.Block().resultCode);
  lastJobCompleted_ = outcome == kToolDone;
  if (onJobEnded_) onJobEnded_(lastJobCompleted_);
  switch (outcome) {
    case kToolDone:
      return Tell("   Mission complete!    \n");
    case kToolFailed:
      return Tell(IsOriginalProfile(profile)
                      ? "Doesn't support splitting this video to the output format same as "
                        "original video.\nPlease select another output format to try again.\n\n"
                      : "Fail to split the video! \n");
    case kToolCancelled:
      return;
    case kToolFatal:
      Tell("Fatal Error! The program must be terminated!");
      ctx_.reporter.EndProcess(99);
      return;
    default:
      return Tell("Error!");
  }
}

}  // namespace quillet
