// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a WM_TOOL_PROGRESS record's first parameter says its value is.
#include <cstdint>

namespace quillet {

enum ProgressKind : std::uint32_t {
  kProgressEncoding = 0,       // encoder: the clip's progress in hundredths of a percent
  kProgressCheckingVob = 1,    // DVD tool: megabytes checked
  kProgressCreatingDvd = 2,    // DVD tool: percent
  kProgressScanningMpeg = 3,   // VCD tool: percent
  kProgressCreatingBinCue = 4, // VCD tool: percent
  // Encoder, for a clip of N MB: how much of what was left of the marked range the clip has
  // covered so far, in hundredths of a percent. Its size, not this, is the clip's progress.
  kProgressRangeCovered = 5,
};

// The encoder's value for a whole clip.
inline constexpr std::int64_t kClipProgressFull = 10000;

}  // namespace quillet
