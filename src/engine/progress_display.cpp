#include "engine/progress_display.h"

#include "core/format_text.h"
#include "platform/tick_count.h"

namespace quillet {
namespace {

// Controls that would change a running job; locked while busy, in this order.
constexpr int kLockedWhileBusy[] = {
    control::kOutputFormatList, control::kModeOneBlock,   control::kModeClips,
    control::kModeSeconds,      control::kModeMegabytes,  control::kClipsField,
    control::kSecondsField,     control::kMegabytesField, control::kClipsUnit,
    control::kSecondsUnit,      control::kMegabytesUnit,  control::kAudioQualityList,
    control::kAspectList,       control::kLetterBoxCheck, control::kFrameRateList,
    control::kVideoSizeList,    control::kVideoQualityList, control::kTvTypeList,
    control::kDiscLabelField,   control::kAdvancedButton,
};

std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

ProgressDisplay::ProgressDisplay(SplitterWindow& window, SplitterState& state, TickSource tick)
    : window_(window), state_(state), tick_(std::move(tick)) {}

ProgressDisplay::ProgressDisplay(SplitterWindow& window, SplitterState& state)
    : ProgressDisplay(window, state, platform::TickCount32) {}

void ProgressDisplay::SetBusy(bool on) {
  state_.m_bBusy = on ? 1 : 0;
  if (on) {
    window_.SetProgressRange(0, kProgressRange);
    window_.SetProgressPosition(0);
    state_.m_dwStartTick = state_.m_dwLastProgressTick = tick_();
  } else {
    window_.SetProgressPosition(0);
    window_.SetControlText(control::kPhaseLabel, "");
    window_.SetControlText(control::kTimeLabel, "");
  }
  UpdateControls();
}

void ProgressDisplay::UpdateControls() {
  const bool busy = state_.m_bBusy != 0;
  window_.EnableControl(control::kStopButton, busy);
  for (int id : kLockedWhileBusy) window_.EnableControl(id, !busy);
}

int ProgressDisplay::OnToolProgress(std::uint32_t kind, std::int64_t value) {
  const std::uint32_t now = tick_();
  // Unsigned difference: a wrap of the tick counter does no harm.
  if (now - state_.m_dwLastProgressTick < kProgressThrottleMs) return 0;
  state_.m_dwLastProgressTick = now;

  const int clipNumber = state_.m_nClipIndex + 1;
  std::int64_t position = 0;
  std::string phase;
  switch (kind) {
    case kProgressEncoding:
      position = Clamp(value, 0, kProgressRange);
      phase = FormatText("[%d] %s", clipNumber, state_.m_strClipName.c_str());
      break;
    case kProgressCheckingVob: {
      // A clip under one megabyte has no whole megabytes to count: show nothing done yet.
      const std::uint64_t total = state_.m_nDiscStepTotal;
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
  position = Clamp(position, -2147483647 - 1, 2147483647);

  window_.SetControlText(control::kPhaseLabel, phase);
  window_.SetProgressPosition(static_cast<int>(position));
  const std::uint32_t elapsed = (now - state_.m_dwStartTick) / 1000;
  window_.SetControlText(
      control::kTimeLabel,
      FormatText("Elapsed Time:%02d:%02d:%02d      Progress: %.2f%%",
                 static_cast<int>(elapsed / 3600), static_cast<int>((elapsed % 3600) / 60),
                 static_cast<int>(elapsed % 60), static_cast<double>(position) * 0.01));
  return 0;
}

void ProgressDisplay::ShowPhase(const std::string& text) {
  window_.SetControlText(control::kPhaseLabel, text);
}

}  // namespace quillet
