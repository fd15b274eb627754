// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/clip_count_limit.h"

#include <algorithm>
#include <cmath>

namespace quillet {
namespace {

// Marks travel with six decimals; a frame this close to a mark is at it.
constexpr double kFrameEdge = 1e-4;

}  // namespace

// Counts the frames in a marked range and words the refusal when an equal-clips request wants more
// clips than that.
int FramesInRange(double start, double end, double frameRate) {
  if (!(frameRate > 0.0) || !std::isfinite(frameRate)) return -1;
  // Written negated so that a NaN mark also counts as no frames.
  if (!(end > start)) return 0;
  const auto firstAtOrAfter = [&](double t) { return std::ceil((t - kFrameEdge) * frameRate); };
  // Subtracts frame numbers: 1.0 to 2.0 at 25 frames a second gives 50 - 25 = 25.
  return static_cast<int>(std::max(0.0, firstAtOrAfter(end) - firstAtOrAfter(std::max(0.0, start))));
}

std::string TooManyClipsText(const SplitRequest& request, double frameRate) {
  if (request.split.mode != kSplitIntoClips) return {};
  const int clips = CountClips(request);
  const int frames = FramesInRange(request.markStart, request.markEnd, frameRate);
  // An unknown rate (-1) lets the request through, as there is no count to hold it against.
  if (frames < 0 || clips <= frames) return {};
  if (frames == 0) return "The marked range holds no frame: no clip can be made.";
  return "The marked range holds only " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") +
         ": at most " + std::to_string(frames) + (frames == 1 ? " clip." : " clips.");
}

}  // namespace quillet
