// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/progress_display.h"

#include <algorithm>

#include "core/format_text.h"
#include "platform/tick_count.h"

namespace quillet {
namespace {

std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

ProgressDisplay::ProgressDisplay(JobReporter& reporter, TickSource tick)
    : reporter_(reporter), tick_(std::move(tick)) {}

ProgressDisplay::ProgressDisplay(JobReporter& reporter)
    : ProgressDisplay(reporter, platform::TickCount32) {}

// Starting a job clears what the last one left. Ending one clears only busy_, so the clip shares
// stay readable through JobPosition until the next start.
void ProgressDisplay::SetBusy(bool on, int clipCount, bool discStep) {
  busy_ = on;
  if (on) {
    // Both ticks start together, so reports in the first kProgressThrottleMs of a job are held
    // back too.
    startTick_ = lastProgressTick_ = tick_();
    // A negative count becomes 0 before it sizes the share vectors below; JobPosition then answers
    // 0 rather than divide by it.
    clipCount_ = std::max(0, clipCount);
    discStep_ = discStep;
    clipIndex_ = 0;
    clipName_.clear();
    phase_ = JobPhase::kEncoding;
    clipsRunning_ = 1;
    shareFloor_ = 0.0;
    rangeShare_ = 0.0;
    discStepTotal_ = 0;
    encoded_.assign(static_cast<std::size_t>(clipCount_), 0);
    imaged_.assign(static_cast<std::size_t>(clipCount_), 0);
    reporter_.JobStarted(clipCount_);
  } else {
    reporter_.JobEnded();
  }
}

// The phase set here decides which shares ClipFinished fills, so it has to be set before a clip's
// disc image is reported finished.
void ProgressDisplay::SetClip(int clipIndex, const std::string& path, JobPhase phase) {
  clipIndex_ = clipIndex;
  clipName_ = path;
  phase_ = phase;
}

// Fills the clip's share for the current phase, since the tool's last report may have stopped
// short of the full range. An index outside the job is ignored.
void ProgressDisplay::ClipFinished(int clipIndex) {
  std::vector<int>& shares = phase_ == JobPhase::kDiscImage ? imaged_ : encoded_;
  if (clipIndex >= 0 && clipIndex < static_cast<int>(shares.size())) {
    shares[static_cast<std::size_t>(clipIndex)] = kProgressRange;
  }
}

// Call after SetBusy(true), which sets the floor back to 0. The range share restarts at the floor,
// dropping any range covered before.
void ProgressDisplay::SetJobShareFloor(double fraction) {
  shareFloor_ = std::clamp(fraction, 0.0, 1.0);
  rangeShare_ = shareFloor_;
}

// The mean of the clips' shares, or the floor or covered range where that is further on. With a
// disc step each clip counts twice: of 4 clips, two encoded and one half done give 2.5/4 = 62.5%,
// but 2.5/8 = 31.25% when images follow.
int ProgressDisplay::JobPosition() const {
  if (clipCount_ <= 0) return 0;
  std::int64_t sum = 0;
  for (int v : encoded_) sum += v;
  std::int64_t total = static_cast<std::int64_t>(clipCount_) * kProgressRange;
  if (discStep_) {
    for (int v : imaged_) sum += v;
    total *= 2;
  }
  const double share = std::max({shareFloor_, rangeShare_,
                                 static_cast<double>(sum) / static_cast<double>(total)});
  return static_cast<int>(std::clamp(share, 0.0, 1.0) * kProgressRange);
}

int ProgressDisplay::OnClipProgress(int clipIndex, const std::string& path, std::uint32_t kind,
                                    std::int64_t value) {
  // Remember every clip's share, even from reports the throttle drops below.
  if (kind == kProgressEncoding && clipIndex >= 0 && clipIndex < static_cast<int>(encoded_.size())) {
    int& share = encoded_[static_cast<std::size_t>(clipIndex)];
    // The larger value wins, so a late or lower report never moves the clip back.
    share = std::max(share, static_cast<int>(Clamp(value, 0, kProgressRange)));
  }
  clipIndex_ = clipIndex;
  clipName_ = path;
  return OnToolProgress(kind, value);
}

int ProgressDisplay::OnToolProgress(std::uint32_t kind, std::int64_t value) {
  if (kind == kProgressRangeCovered) {
    // Clips of N MB count up to 99; the range they cover is what tells how far the job is.
    // Shown with the next report of the clip's own progress.
    const double covered = static_cast<double>(Clamp(value, 0, kProgressRange)) / kProgressRange;
    // Coverage fills only what lies above the floor: with a floor of 0.2 and half the range
    // covered, 0.2 + 0.8 * 0.5 = 0.6.
    rangeShare_ = std::max(rangeShare_, shareFloor_ + (1.0 - shareFloor_) * covered);
    return 0;
  }
  const std::uint32_t now = tick_();
  if (clipIndex_ >= 0 && clipIndex_ < static_cast<int>(encoded_.size())) {
    const std::size_t i = static_cast<std::size_t>(clipIndex_);
    if (kind == kProgressEncoding) {
      encoded_[i] = std::max(encoded_[i], static_cast<int>(Clamp(value, 0, kProgressRange)));
    } else if (kind == kProgressCreatingDvd || kind == kProgressCreatingBinCue) {
      // Image reports come in whole percent, hence the factor of 100 to match the encoding shares.
      imaged_[i] = std::max(imaged_[i], static_cast<int>(Clamp(value * 100, 0, kProgressRange)));
    }
  }
  // Unsigned difference: a wrap of the tick counter does no harm.
  if (now - lastProgressTick_ < kProgressThrottleMs) return 0;
  // Set only for reports that pass, so a steady stream of dropped ones cannot put off the next one
  // shown.
  lastProgressTick_ = now;

  const int clipNumber = clipIndex_ + 1;
  std::int64_t position = 0;
  std::string phase;
  switch (kind) {
    case kProgressEncoding:
      position = Clamp(value, 0, kProgressRange);
      phase = FormatText("[%d] %s", clipNumber, clipName_.c_str());
      break;
    case kProgressCheckingVob: {
      // A clip under one megabyte has no whole megabytes to count: show nothing done yet.
      const std::uint64_t total = discStepTotal_;
      const std::uint64_t megabytes = static_cast<std::uint64_t>(value < 0 ? 0 : value);
      position = total == 0 ? 0 : static_cast<std::int64_t>(megabytes * kProgressRange / total);
      phase = FormatText("[%d] Checking VOB files", clipNumber);
      break;
    }
    case kProgressCreatingDvd:
      position = value * 100;
      phase = FormatText("[%d] Creating DVD Image", clipNumber);
      break;
    case kProgressScanningMpeg:
      position = value * 100;
      phase = FormatText("[%d] Scanning MPEG Files", clipNumber);
      break;
    case kProgressCreatingBinCue:
      position = value * 100;
      phase = FormatText("[%d] Creating BIN/CUE Image", clipNumber);
      break;
    default:
      position = value;
      break;
  }
  // Keeps the later cast to int from changing the value.
  position = Clamp(position, -2147483647 - 1, 2147483647);

  JobProgress report;
  report.phase = phase_;
  report.kind = static_cast<ProgressKind>(kind);
  report.clipNumber = clipNumber;
  report.clipCount = clipCount_;
  report.clipsRunning = clipsRunning_;
  report.clipPath = clipName_;
  report.phaseText = phase;
  report.position = static_cast<int>(position);
  report.jobPosition = JobPosition();
  const std::uint32_t elapsedMs = now - startTick_;
  report.elapsedSeconds = elapsedMs / 1000.0;
  // A straight line through what is done so far; only once there is enough to go by.
  if (report.jobPosition > 0 && elapsedMs >= 1000) {
    // At a quarter of the job after 30 s, 30 * 3 / 1 leaves 90 s.
    report.remainingSeconds = report.elapsedSeconds * (kProgressRange - report.jobPosition) /
                              report.jobPosition;
  }
  const std::uint32_t elapsed = elapsedMs / 1000;
  // The percentage is the current step's position, not the job's, while the remaining time above
  // goes by the whole job. 3725 s shows as 01:02:05.
  report.timeText = FormatText("Elapsed Time:%02d:%02d:%02d      Progress: %.2f%%",
                               static_cast<int>(elapsed / 3600),
                               static_cast<int>((elapsed % 3600) / 60),
                               static_cast<int>(elapsed % 60), static_cast<double>(position) * 0.01);
  reporter_.ShowProgress(report);
  return 0;
}

void ProgressDisplay::ShowPhase(const std::string& text) { reporter_.ShowPhase(text); }

}  // namespace quillet
