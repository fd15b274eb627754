// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A split job: checks that it can start, runs the encoder tool once per planned clip, builds
// disc images for disc image profiles, and tells the reporter the outcome.
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/clip_planner.h"
#include "engine/job.h"
#include "engine/job_context.h"
#include "engine/plan.h"
#include "engine/tool_process.h"

namespace quillet {

struct CommandInputs;

inline constexpr char kSourceNotFileText[] =
    "The source video cannot be split:\n%s\nIt is gone, or it is not a regular file (a pipe, a "
    "device or a folder).";
inline constexpr char kSourceChangedText[] =
    "The source video changed while the clips were being made:\n%s\nThe job stops here; the "
    "clips made before the change are kept.";
inline constexpr char kSizeLimitTooSmallText[] =
    "Clips of %d MB are too small for %s files at about %d kbit/s: a clip must hold what the "
    "container adds to it and at least one second of the video.\nThe smallest size that works "
    "is %d MB.";
inline constexpr char kExactCutQuestionText[] =
    "This video cannot be cut exactly: %s.\nCut it at key frames instead? Each clip then starts "
    "at the first key frame at or after its start.\n(Cancel stops here; nothing is written.)";
inline constexpr char kExactCutFallbackText[] =
    "This video cannot be cut exactly: %s. The clips are cut at key frames instead.";
inline constexpr char kExactCutRefusedText[] =
    "This video cannot be cut exactly: %s.\nA cut at key frames can split it.";
inline constexpr char kSegmentsBySizeText[] =
    "Segments are cut into one clip each, into N clips or every N seconds; clips of N MB are "
    "cut from the marked range only.";
inline constexpr char kStopQuestionText[] = "\n   Do you really want to cancel the splitting.  \n\n";
// After a stop: what was kept and what was not.
std::string StoppedJobText(int clipsKept);

class SplitJobDriver {
 public:
  explicit SplitJobDriver(JobContext& context) : ctx_(context) {}

  // Runs one whole job; returns when it has ended and its outcome has been told.
  void Run(const Job& job);
  // Runs unit `unitIndex` of `plan` alone, `job` being the plan's job with its profile. Its
  // clip takes the planned name or fails; when the tool failed because the name was taken
  // meanwhile, `takenNameHolds` judges the file there (true: the unit is done).
  void RunUnit(const Job& job, const Plan& plan, int unitIndex,
               std::function<bool(const PlanUnit&)> takenNameHolds);
  // The plan of the last job that got as far as planning.
  const Plan& LastPlan() const { return plan_; }
  // The Stop button: asks, and on OK tells the running tools to cancel.
  void OnStopSplitting();
  // A stop that asks nothing (the session ends the program): the job ends as for Stop.
  void StopWithoutAsking();

  // Runs when a job has ended and before its outcome is shown; `completed` as for
  // LastJobCompleted. Lets the window act on the end without waiting for the box.
  void SetJobEndedHandler(std::function<void(bool completed)> handler) {
    onJobEnded_ = std::move(handler);
  }

  const std::vector<std::string>& ClipList() const { return clipList_; }
  int ClipCount() const { return clipCount_; }
  // True when the last job ended with "Mission complete!".
  bool LastJobCompleted() const { return lastJobCompleted_; }
  // The outcome of the last job that ran its tools: 0 done, 1 failed, 2 cancelled, ...; -1
  // when it stopped at a check or a tool could not start.
  int LastResult() const { return lastResult_; }
  // The last job failed for a reason that running it again may not meet: its tool was killed
  // from outside (SIGKILL, as a memory or time limit does; SIGTERM, SIGHUP), or it said that
  // its disk was full. A tool that crashed or refused its input would fail again.
  bool LastFailureMayPassOnRetry() const;
  // The folder of the last job when it was kept (the job failed): its tools' logs are there.
  const std::string& KeptWorkFolder() const { return keptWorkFolder_; }
  // The log of the last tool run of the last job, and its last line that is not empty.
  const std::string& LastLogPath() const {
    return !failedRunLog_.empty() ? failedRunLog_ : lastRunLog_;
  }
  std::string LastLogLine() const;

 private:
  void Tell(const char* text);
  void Tell(const std::string& text) { Tell(text.c_str()); }
  // Clips of N MB: false after saying that N is below the smallest size the output's
  // container and rate allow, and what that size is.
  bool SizeLimitHoldsAClip(const Job& job);
  // Why an exact copy cut of the job's source cannot be done, as the source's facts tell before
  // any tool runs; empty when it can, or when the job cuts no copy exactly.
  std::string ExactCutObstacleOf(const Job& job) const;
  // Says that the exact cut cannot be done and why; true when the job is to go on at key
  // frames (the user's OK, or the command line's default), false when it stops there.
  bool TakeKeyFrameCut(const Job& job, const std::string& why);
  // The job's plan (made now, or the one given to RunUnit) and the clip units to run.
  void TakePlan(const Job& job);
  // The `made`-th clip this job makes, as planned; clips of N MB start at `rangePosition`.
  ClipJob ClipToMake(const SplitRequest& request, int made, double rangePosition) const;
  // The tool's command line for the `made`-th clip, on the record `runName`.
  std::string CommandLineFor(const Job& job, int made, const std::string& runName,
                             double rangePosition) const;
  // False after saying which clip's command line would not fit the tool's buffer.
  bool EveryCommandFits(const Job& job);
  // How many tools run at once for this job.
  int ToolsAtOnce(const Job& job) const;
  bool CommandFits(int clipIndex, const std::string& line);
  // The source is still the file the job started on: same device, inode, size and time.
  bool SourceUnchanged(const Job& job) const;
  void TellSourceChanged(const Job& job);
  // "Fail to split..." (or the copy profile's refusal when the tool refused the format), the
  // tool's last error line and where its log is.
  std::string FailureText(const OutputProfile& profile) const;
  // Runs the clips' tools, as many at once as ToolsAtOnce allows, each on a record and a
  // pipe of its own, waking when one reports or ends. False when a tool could not be
  // started or the source changed (said here).
  bool RunClips(const Job& job);
  bool RunDiscStep(const Job& job);
  // The clips into one file, for a job that joins its segments. False after telling why the
  // join failed (the clips are kept); true when joined, when there was nothing to join, or
  // when the join was stopped.
  bool JoinClips(const Job& job);
  void ShowOutcome(const OutputProfile& profile);
  // Tells the reporter of a clip that is made and counts it for the end's message. While
  // the job's clips may still be removed for a cut at key frames, the reports are held back.
  void ReportClipMade(const ClipReport& clip);
  // Tells the reporter of the clips held back, in clip order.
  void ReportHeldClips();

  JobContext& ctx_;
  std::vector<std::string> clipList_;  // planned names, made clips under the name they got
  std::vector<std::string> madeClips_;  // this job's clips on disk
  int clipCount_ = 0;            // clips this job makes
  int plannedCount_ = 0;         // clips the plan holds
  Plan plan_;
  const Plan* givenPlan_ = nullptr;  // RunUnit's plan
  int onlyUnit_ = -1;                // RunUnit's unit
  std::function<bool(const PlanUnit&)> takenNameHolds_;
  std::vector<int> unitsToRun_;   // the plan's clip units this job runs, in order
  int clipsMade_ = 0;             // clips this job has made so far
  bool holdClipReports_ = false;  // an exact copy that may yet be made again at key frames
  std::vector<ClipReport> heldClipReports_;
  bool lastJobCompleted_ = false;
  int lastResult_ = -1;
  std::function<void(bool)> onJobEnded_;
  std::string keptWorkFolder_;
  struct stat source_ {};
  std::string lastRunLog_;    // the log of the last clip's run
  std::string failedRunLog_;  // the log of the run that decided a failed outcome
  ToolEnd failedRunEnd_;      // how that run ended, and its result line
};

}  // namespace quillet
