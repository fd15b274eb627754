#include "engine/split_job.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/paths.h"
#include "platform/private_folder.h"
#include "engine/clip_planner.h"
#include "engine/command_builder.h"
#include "engine/disc_image_builder.h"

namespace quillet {
namespace {

constexpr int kEncoderWaitSliceMs = 50;
constexpr double kBytesPerMegabyte = 1048576.0;

std::int64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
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

  ctx_.reporter.StopPlayback();
  const SplitRequest request = job.Request();
  clipCount_ = CountClips(request);

  // The job's working files and the tools' logs live in a folder of the job's own, gone with
  // the job unless the job failed.
  platform::JobFolder folder;
  keptWorkFolder_.clear();
  ctx_.workFolder = folder.Create(ctx_.tempFolder) ? folder.Path() : ctx_.tempFolder;
  ctx_.runner.SetLogFolder(ctx_.workFolder);

  ctx_.progress.SetBusy(true, clipCount_, IsDiscImageProfile(*profile));
  clipList_.clear();

  StatusBlock& block = ctx_.Block();
  StoreShared(block.jobFlag, 1);
  block.hwndNotify = kToolPipeDescriptor;
  StoreShared(block.cancelRequest, 0);
  StoreShared(block.resultCode, kToolFailed);
  StoreShared(block.cpuUsage, job.cpuUsage);
  block.rangePosition = 0.0;
  block.rangeLength = job.markEnd - job.markStart;

  // A tool that could not start, or a disc step that failed, has said what it had to say.
  const bool finished = RunClips(job) &&
                        (LoadShared(block.resultCode) != kToolDone || RunDiscStep(job));
  ctx_.progress.SetBusy(false);
  if (finished) lastResult_ = LoadShared(block.resultCode);
  const bool keep = lastResult_ != kToolDone && lastResult_ != kToolCancelled;
  if ((keep || ctx_.keepWorkFolder) && !folder.Path().empty()) {
    folder.Keep();
    keptWorkFolder_ = folder.Path();
  }
  if (!finished) return;
  ShowOutcome(*profile);
}

bool SplitJobDriver::RunClips(const Job& job) {
  const OutputProfile& profile = *job.Profile();
  const SplitRequest request = job.Request();
  // Clips of N MB follow each other: each starts where the last one ended.
  const int limit = std::min(job.parallelTools, clipCount_);
  if (limit > 1 && request.splitMode != kSplitEveryMegabytes) return RunClipsAtOnce(job, limit);
  StatusBlock& block = ctx_.Block();
  const std::string toolPath = ctx_.moduleFolder + kEncoderToolName;

  for (int i = 0; i < clipCount_; ++i) {
    const std::string clipPath =
        MakeClipPath(request, profile.file_extname, profile.profile_shortname, i, clipCount_);
    ctx_.progress.SetClip(i, clipPath);
    clipList_.push_back(clipPath);

    ClipJob clip = PlanClip(request, clipCount_, i, block.rangePosition);
    clip.outputPath = clipPath;
    // A tool that ends without a word of its own (killed, crashed) must not pass for the
    // previous clip's success.
    StoreShared(block.resultCode, kToolFailed);
    JobRecord::Run* run = ctx_.record.BeginRun();
    if (!run) {
      Tell("Error!");
      return false;
    }
    EncoderCommandBuilder builder(CommandInputs::From(job, run->Name(), ctx_.workFolder));
    const std::string commandLine = builder.BuildCommandLine(clip, request.splitMode);
    const bool started = ctx_.runner.LaunchTool(toolPath, commandLine);
    if (started) ctx_.runner.WaitForTool(kEncoderWaitSliceMs);
    ctx_.record.EndRun(run, started);
    if (!started) return false;

    const bool done = LoadShared(block.resultCode) == kToolDone;
    if (done) {
      ctx_.progress.ClipFinished(i);
      const double end = request.splitMode == kSplitEveryMegabytes
                             ? request.markStart + block.rangePosition
                             : clip.startSeconds + clip.lengthSeconds;
      ctx_.reporter.ClipMade({i, clipPath, clip.startSeconds, end, FileBytes(clipPath)});
    }
    if (request.splitMode == kSplitEveryMegabytes) {
      if (block.rangeLength > 0) ctx_.progress.SetJobShareFloor(block.rangePosition / block.rangeLength);
      const double size = GetFileSize32(clipPath);
      const bool cameOutShort = size < request.megabytesValue * kBytesPerMegabyte - 1024.0;
      // The tool says it reached the end of the range by setting the position to its length.
      if (cameOutShort || block.rangePosition >= block.rangeLength) break;
    }
    if (!done) break;
  }
  return true;
}

namespace {

// One clip's tool while several run.
struct RunningClip {
  int index = 0;
  std::string path;
  ClipJob clip;
  JobRecord::Run* run = nullptr;
  std::unique_ptr<MessagePipe> pipe;
  pid_t pid = -1;
  int pidFd = -1;
};

}  // namespace

bool SplitJobDriver::RunClipsAtOnce(const Job& job, int limit) {
  const OutputProfile& profile = *job.Profile();
  const SplitRequest request = job.Request();
  StatusBlock& block = ctx_.Block();
  const std::string toolPath = ctx_.moduleFolder + kEncoderToolName;
  std::vector<RunningClip> running;
  int next = 0;
  int outcome = kToolDone;
  bool startFailed = false;
  bool stopStarting = false;

  auto drain = [&](RunningClip& r) {
    PostedMessage record;
    while (r.pipe->Take(record)) {
      if (record.message == WM_TOOL_PROGRESS) {
        ctx_.progress.OnClipProgress(r.index, r.path, record.wParam, record.lParam);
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
      RunningClip r;
      r.index = next;
      // Named in clip order, so the first clip's name decides the names of the others.
      r.path = MakeClipPath(request, profile.file_extname, profile.profile_shortname, next,
                            clipCount_);
      r.clip = PlanClip(request, clipCount_, next, 0.0);
      r.clip.outputPath = r.path;
      r.run = ctx_.record.BeginRun();
      r.pipe = std::make_unique<MessagePipe>();
      if (!r.run || !r.pipe->IsOpen()) {
        if (r.run) ctx_.record.EndRun(r.run, false);
        Tell("Error!");
        startFailed = stopStarting = true;
        break;
      }
      StoreShared(r.run->Block().resultCode, kToolFailed);
      EncoderCommandBuilder builder(CommandInputs::From(job, r.run->Name(), ctx_.workFolder));
      std::string logPath;
      r.pid = ctx_.runner.StartTool(toolPath, builder.BuildCommandLine(r.clip, request.splitMode),
                                    r.pipe->WriteFd(), logPath);
      if (r.pid < 0) {
        ctx_.record.EndRun(r.run, false);
        ctx_.reporter.ShowMessage(kToolStartFailedText, "", MessageButtons::kOk);
        startFailed = stopStarting = true;
        break;
      }
      r.pidFd = static_cast<int>(::syscall(SYS_pidfd_open, r.pid, 0));
      clipList_.push_back(r.path);
      if (next == 0) ctx_.progress.SetClip(0, r.path);
      running.push_back(std::move(r));
      ++next;
    }
    ctx_.progress.SetClipsRunning(static_cast<int>(running.size()));
    if (running.empty()) break;

    std::vector<pollfd> watched;
    for (const RunningClip& r : running) {
      watched.push_back({r.pidFd, POLLIN, 0});
      watched.push_back({r.pipe->ReadFd(), POLLIN, 0});
    }
    ::poll(watched.data(), watched.size(), kEncoderWaitSliceMs);
    for (RunningClip& r : running) drain(r);
    ctx_.pump.PumpMessages();

    for (auto it = running.begin(); it != running.end();) {
      const pid_t reaped = ::waitpid(it->pid, nullptr, WNOHANG);
      if (reaped != it->pid && !(reaped < 0 && errno == ECHILD)) {
        ++it;
        continue;
      }
      drain(*it);
      const int result = LoadShared(it->run->Block().resultCode);
      ctx_.record.EndRun(it->run, false);
      if (it->pidFd >= 0) ::close(it->pidFd);
      if (result == kToolDone) {
        ctx_.progress.ClipFinished(it->index);
        ctx_.reporter.ClipMade({it->index, it->path, it->clip.startSeconds,
                                it->clip.startSeconds + it->clip.lengthSeconds,
                                FileBytes(it->path)});
      } else {
        // The first clip that did not succeed decides the job's outcome; no new clip starts,
        // and those running finish.
        if (outcome == kToolDone) outcome = result;
        stopStarting = true;
      }
      it = running.erase(it);
    }
  }
  if (clipCount_ > 0 && !startFailed) StoreShared(block.resultCode, outcome);
  return !startFailed;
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
