#pragma once
// The Split button: checks that a job can start, runs the encoder tool once per planned clip,
// builds disc images for disc image profiles, and tells the user the outcome.
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/clip_planner.h"
#include "engine/job_context.h"

namespace quillet {

inline constexpr char kSourceNotFileText[] =
    "The source video cannot be split:\n%s\nIt is gone, or it is not a regular file (a pipe, a "
    "device or a folder).";
inline constexpr char kSourceChangedText[] =
    "The source video changed while the clips were being made:\n%s\nThe job stops here; the "
    "clips made before the change are kept.";
inline constexpr char kStopQuestionText[] = "\n   Do you really want to cancel the splitting.  \n\n";

class SplitJobDriver {
 public:
  explicit SplitJobDriver(JobContext& context) : ctx_(context) {}

  void StartSplitting();
  // The Stop button: asks, and on OK tells the running tool to cancel.
  void OnStopSplitting();

  // Runs when a job has ended and before its outcome is shown; `completed` as for
  // LastJobCompleted. Lets the window act on the end without waiting for the box.
  void SetJobEndedHandler(std::function<void(bool completed)> handler) {
    onJobEnded_ = std::move(handler);
  }

  const std::vector<std::string>& ClipList() const { return clipList_; }
  // True when the last StartSplitting ended with "Mission complete!".
  bool LastJobCompleted() const { return lastJobCompleted_; }

 private:
  void Tell(const char* text);
  // False when the encoder tool could not be started or a command did not fit.
  bool RunClips(const OutputProfile& profile, const SplitRequest& request);
  // Shows the message and returns false when the command line of any planned clip is too
  // long to hand to the tool.
  bool EveryCommandFits(const OutputProfile& profile, const SplitRequest& request);
  void TellCommandTooLong(int clipIndex, std::size_t length);
  bool RunDiscStep();
  void ShowOutcome(const OutputProfile& profile);
  // The failure text with the reason the tool's log gives and the log's path below it.
  std::string FailureText(const OutputProfile& profile) const;
  // True while the source is the file the job started on (same device, inode, size and
  // modification time).
  bool SourceUnchanged() const;

  JobContext& ctx_;
  std::vector<std::string> clipList_;
  bool lastJobCompleted_ = false;
  struct stat source_ {};
  std::string lastRunLog_;  // the log of this job's last tool run; empty before the first
  std::function<void(bool)> onJobEnded_;
};

}  // namespace quillet
