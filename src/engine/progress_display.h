#pragma once
// The busy state of a job and the progress the tools report: bar, phase text and elapsed
// time, throttled to five updates a second.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/splitter_state.h"
#include "engine/window_interface.h"

namespace quillet {

enum ProgressKind : std::uint32_t {
  kProgressEncoding = 0,
  kProgressCheckingVob = 1,
  kProgressCreatingDvd = 2,
  kProgressScanningMpeg = 3,
  kProgressCreatingBinCue = 4,
};

inline constexpr int kProgressRange = 10000;
inline constexpr std::uint32_t kProgressThrottleMs = 200;

class ProgressDisplay {
 public:
  using TickSource = std::function<std::uint32_t()>;

  ProgressDisplay(SplitterWindow& window, SplitterState& state, TickSource tick);
  ProgressDisplay(SplitterWindow& window, SplitterState& state);  // the monotonic clock

  void SetBusy(bool on);
  // Handler of WM_TOOL_PROGRESS; always 0.
  int OnToolProgress(std::uint32_t kind, std::int64_t value);
  void ShowPhase(const std::string& text);

 private:
  void UpdateControls();

  SplitterWindow& window_;
  SplitterState& state_;
  TickSource tick_;
};

}  // namespace quillet
