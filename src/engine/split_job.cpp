#include "engine/split_job.h"

#include <sys/stat.h>

#include "core/format_text.h"
#include "core/paths.h"
#include "platform/folders.h"
#include "engine/clip_planner.h"
#include "engine/command_builder.h"
#include "engine/disc_image_builder.h"
#include "engine/tool_log.h"

namespace quillet {
namespace {

constexpr int kEncoderWaitSliceMs = 50;
constexpr double kBytesPerMegabyte = 1048576.0;

constexpr char kCopyRefusedText[] =
    "Doesn't support splitting this video to the output format same as original video.\n"
    "Please select another output format to try again.\n\n";
constexpr char kFailedText[] = "Fail to split the video! \n";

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

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

SplitRequest RequestFrom(const SplitterState& s, int profileIndex) {
  SplitRequest request;
  request.sourcePath = s.m_strSourcePath;
  request.outputFolder = s.m_strOutputFolder;
  request.markStart = s.m_dMarkStart;
  request.markEnd = s.m_dMarkEnd;
  request.splitMode = s.m_nSplitMode;
  request.clipsValue = s.m_dClipsValue;
  request.secondsValue = s.m_dSecondsValue;
  request.megabytesValue = s.m_dMegabytesValue;
  request.profileIndex = profileIndex;
  return request;
}

}  // namespace

void SplitJobDriver::Tell(const char* text) {
  ctx_.window.ShowMessage(text, ctx_.displayName, MessageButtons::kOk);
}

void SplitJobDriver::OnStopSplitting() {
  if (ctx_.window.ShowMessage(kStopQuestionText, "Warning", MessageButtons::kOkCancel) ==
      MessageAnswer::kOk) {
    StoreShared(ctx_.Block().cancelRequest, 1);
  }
}

void SplitJobDriver::StartSplitting() {
  lastJobCompleted_ = false;
  SaveWindowChoices(ctx_.window.ReadControls(), ctx_.settings, ctx_.table, ctx_.settingsPath);
  SplitterState& s = ctx_.state;
  if (s.m_bBusy) return;
  if (s.m_strSourcePath.empty()) return Tell("Please open a video file at first!");
  // A pipe put in the video's place would hold the tool (and ffmpeg) in open() for ever.
  if (!IsRegularFile(s.m_strSourcePath)) {
    return Tell(FormatText(kSourceNotFileText, s.m_strSourcePath.c_str()).c_str());
  }
  if (s.m_strOutputFolder.empty()) {
    return Tell("Please select a directory to save the outout video files!");
  }
  DiscImageBuilder discs(ctx_);
  if (!discs.CheckDiscLabel()) return;
  if (!FolderExists(s.m_strOutputFolder) && !CreateFolderPath(s.m_strOutputFolder)) {
    return Tell("Create output directory failed!\nPlease change a output directory to try again!");
  }
  if (!(s.m_dMarkStart < s.m_dMarkEnd)) return Tell("The marked range is empty, can't split!");
  // Without a current profile there is no template to run; say so instead of failing later.
  const OutputProfile* profile = ctx_.CurrentProfile();
  if (!profile || !ctx_.CurrentChoice()) {
    ctx_.window.ShowMessage("Fail to get output format settings. ", ctx_.executableTitle,
                            MessageButtons::kOk);
    return;
  }
  if (!ctx_.statusMap.IsOpen()) return Tell("Error!");

  ctx_.window.StopPlayback();
  ctx_.window.ReadControls();
  // Clip names are the folder followed by the name: the folder must be absolute and end in '/'.
  s.m_strOutputFolder = NormalizeOutputFolder(s.m_strOutputFolder, platform::HomeFolder());
  const SplitRequest request = RequestFrom(s, ctx_.settings.OutputFormat);
  s.m_nClipCount = CountClips(request);
  if (!EveryCommandFits(*profile, request)) return;

  ctx_.progress.SetBusy(true);
  clipList_.clear();
  lastRunLog_.clear();
  // The file every clip is cut from; a replaced or rewritten one stops the job.
  if (::stat(s.m_strSourcePath.c_str(), &source_) != 0) source_ = {};

  StatusBlock& block = ctx_.Block();
  StoreShared(block.jobFlag, 1);
  block.hwndNotify = ctx_.pump.Pipe().WindowHandle();
  StoreShared(block.cancelRequest, 0);
  StoreShared(block.resultCode, kToolFailed);
  StoreShared(block.cpuUsage, ctx_.settings.CPUUsage);
  block.rangePosition = 0.0;
  block.rangeLength = s.m_dMarkEnd - s.m_dMarkStart;

  // A tool that could not start, or a disc step that failed, has said what it had to say.
  const bool finished = RunClips(*profile, request) &&
                        (LoadShared(block.resultCode) != kToolDone || RunDiscStep());
  ctx_.progress.SetBusy(false);
  if (!finished) return;
  ShowOutcome(*profile);
}

void SplitJobDriver::TellCommandTooLong(int clipIndex, std::size_t length) {
  Tell(FormatText(kCommandTooLongText, clipIndex + 1, length, kCommandLineBytes - 1).c_str());
}

bool SplitJobDriver::EveryCommandFits(const OutputProfile& profile, const SplitRequest& request) {
  SplitterState& s = ctx_.state;
  EncoderCommandBuilder builder({profile, *ctx_.CurrentChoice(), ctx_.settings, s,
                                 ctx_.regionName, ctx_.tempFolder});
  for (int i = 0; i < s.m_nClipCount; ++i) {
    ClipJob clip = PlanClip(request, s.m_nClipCount, i, 0.0);
    clip.outputPath = MakeClipPath(request, profile.file_extname, profile.profile_shortname, i);
    const std::string line = builder.BuildCommandLine(clip, request.splitMode);
    if (!CommandLineFits(line)) {
      TellCommandTooLong(i, line.size());
      return false;
    }
  }
  return true;
}

bool SplitJobDriver::RunClips(const OutputProfile& profile, const SplitRequest& request) {
  SplitterState& s = ctx_.state;
  StatusBlock& block = ctx_.Block();
  const std::string toolPath = ctx_.moduleFolder + kEncoderToolName;
  EncoderCommandBuilder builder({profile, *ctx_.CurrentChoice(), ctx_.settings, s,
                                 ctx_.regionName, ctx_.tempFolder});

  for (int i = 0; i < s.m_nClipCount; ++i) {
    s.m_nClipIndex = i;
    s.m_strClipName = MakeClipPath(request, profile.file_extname, profile.profile_shortname, i);
    clipList_.push_back(s.m_strClipName);

    ClipJob clip = PlanClip(request, s.m_nClipCount, i, block.rangePosition);
    clip.outputPath = s.m_strClipName;
    const std::string commandLine = builder.BuildCommandLine(clip, request.splitMode);
    // Times planned during the job can be a digit longer than the check before it assumed.
    if (!CommandLineFits(commandLine)) {
      TellCommandTooLong(i, commandLine.size());
      return false;
    }
    if (!SourceUnchanged()) {
      Tell(FormatText(kSourceChangedText, s.m_strSourcePath.c_str()).c_str());
      return false;
    }
    // A tool killed before it could write its outcome must not pass for the previous
    // clip's success.
    StoreShared(block.resultCode, kToolFailed);
    if (!ctx_.runner.LaunchTool(toolPath, commandLine)) return false;
    ctx_.runner.WaitForTool(kEncoderWaitSliceMs);
    lastRunLog_ = ctx_.runner.LastLogPath();
    // What a failed or killed run left behind is no whole clip (the tool removes its own
    // on the failures it sees).
    if (LoadShared(block.resultCode) != kToolDone) ::unlink(s.m_strClipName.c_str());
    if (!SourceUnchanged()) {
      // Cut (in part) from another file than the one planned: no clip of this job.
      ::unlink(s.m_strClipName.c_str());
      Tell(FormatText(kSourceChangedText, s.m_strSourcePath.c_str()).c_str());
      return false;
    }

    if (request.splitMode == kSplitEveryMegabytes) {
      const double size = GetFileSize32(s.m_strClipName);
      const bool cameOutShort = size < request.megabytesValue * kBytesPerMegabyte - 1024.0;
      if (cameOutShort || block.rangeLength - 2.0 <= block.rangePosition) break;
    }
    if (LoadShared(block.resultCode) != kToolDone) break;
  }
  return true;
}

bool SplitJobDriver::SourceUnchanged() const {
  struct stat now {};
  if (::stat(ctx_.state.m_strSourcePath.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
  return now.st_dev == source_.st_dev && now.st_ino == source_.st_ino &&
         now.st_size == source_.st_size && now.st_mtim.tv_sec == source_.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == source_.st_mtim.tv_nsec;
}

std::string SplitJobDriver::FailureText(const OutputProfile& profile) const {
  const std::string reason = LastLogReason(lastRunLog_);
  std::string text = IsOriginalProfile(profile) && IsFormatRefusal(reason) ? kCopyRefusedText
                                                                           : kFailedText;
  if (!reason.empty()) text += reason + "\n";
  if (!lastRunLog_.empty()) text += "Details: " + lastRunLog_ + "\n";
  return text;
}

bool SplitJobDriver::RunDiscStep() {
  DiscImageBuilder discs(ctx_);
  for (std::size_t k = 0; k < clipList_.size(); ++k) {
    ctx_.state.m_nClipIndex = static_cast<int>(k);
    ctx_.state.m_strClipName = clipList_[k];
    if (!discs.BuildDiscImage()) return false;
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
      return Tell(FailureText(profile).c_str());
    case kToolCancelled:
      return;
    case kToolFatal:
      Tell("Fatal Error! The program must be terminated!");
      ctx_.window.EndProcess(99);
      return;
    default:
      return Tell("Error!");
  }
}

}  // namespace quillet
