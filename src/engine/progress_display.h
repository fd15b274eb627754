// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The busy state of a job and the progress the tools report: the phase text, the bar, the
// whole job's share, the elapsed time and an estimate of the time left, handed to the
// reporter at most five times a second.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/job_reporter.h"
#include "protocol/progress_kind.h"

namespace quillet {

inline constexpr int kProgressRange = 10000;
inline constexpr std::uint32_t kProgressThrottleMs = 200;

class ProgressDisplay {
 public:
  using TickSource = std::function<std::uint32_t()>;

  ProgressDisplay(JobReporter& reporter, TickSource tick);
  explicit ProgressDisplay(JobReporter& reporter);  // the monotonic clock

  // On: the job's work begins with `clipCount` clips; `discStep` when every clip is also
  // turned into a disc image afterwards (that counts as half the job).
  void SetBusy(bool on, int clipCount = 0, bool discStep = false);
  bool Busy() const { return busy_; }

  // The clip the next reports are about (encoding, or its disc image).
  void SetClip(int clipIndex, const std::string& path, JobPhase phase = JobPhase::kEncoding);
  // Megabytes of the clip that the DVD tool checks (its kind 1 counts against it).
  void SetDiscStepTotal(std::uint32_t megabytes) { discStepTotal_ = megabytes; }
  // A clip that has ended counts as whole in the job's share.
  void ClipFinished(int clipIndex);
  // Where the job's share stands when the clip count is only a bound (clips of N MB): the
  // share of the marked range the finished clips cover. The running clip's reports of the
  // range it covers (kProgressRangeCovered) move the share on from there.
  void SetJobShareFloor(double fraction);
  void SetClipsRunning(int count) { clipsRunning_ = count; }

  // Handler of WM_TOOL_PROGRESS for the current clip; always 0.
  int OnToolProgress(std::uint32_t kind, std::int64_t value);
  // A report of one of several clips encoded at once.
  int OnClipProgress(int clipIndex, const std::string& path, std::uint32_t kind,
                     std::int64_t value);
  void ShowPhase(const std::string& text);

  int ClipIndex() const { return clipIndex_; }
  const std::string& ClipName() const { return clipName_; }
  std::uint32_t DiscStepTotal() const { return discStepTotal_; }
  std::uint32_t StartTick() const { return startTick_; }

 private:
  int JobPosition() const;

  JobReporter& reporter_;
  TickSource tick_;
  bool busy_ = false;
  std::uint32_t startTick_ = 0;
  std::uint32_t lastProgressTick_ = 0;
  int clipIndex_ = 0;
  int clipCount_ = 0;
  int clipsRunning_ = 1;
  std::string clipName_;
  JobPhase phase_ = JobPhase::kEncoding;
  bool discStep_ = false;
  std::uint32_t discStepTotal_ = 0;
  double shareFloor_ = 0.0;
  double rangeShare_ = 0.0;  // the floor and the running clip's part of the rest
  // Each clip's progress in its current phase, 0..10000, for the whole job's share.
  std::vector<int> encoded_;
  std::vector<int> imaged_;
};

}  // namespace quillet
