// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frame_grid.h"

#include <algorithm>
#include <cmath>

namespace quillet {
namespace {

// Far less than any frame, far more than a double's error at a day's length.
constexpr double kFrameSlack = 1e-6;

}  // namespace

double FrameAtOrAfter(double seconds, double frameRate) {
  if (!(frameRate > 0) || !std::isfinite(seconds)) return seconds;
  return std::ceil((seconds - kFrameSlack) * frameRate) / frameRate;
}

double FrameAtPosition(int position, int scale, double duration, double frameRate) {
  if (!(duration > 0) || scale <= 0) return 0.0;
  const double step = duration / scale;
  const double frame = FrameAtOrAfter((position - 0.5) * step, frameRate);
  // Without a rate the position's own time is the best there is.
  const double time = frameRate > 0 ? frame : position * step;
  return std::clamp(time, 0.0, duration);
}

}  // namespace quillet
