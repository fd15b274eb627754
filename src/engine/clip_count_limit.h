// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every clip of N equal clips must hold a picture of its own: a range of 36 frames cut into
// 99 clips would give 63 clips without one. Such a request is refused before the job, with
// the count that fits.
#include <string>

#include "engine/clip_planner.h"

namespace quillet {

// Frames of a video at `frameRate` whose times lie in [start, end), the first frame at 0;
// -1 when the rate is not known.
int FramesInRange(double start, double end, double frameRate);

// Empty when each clip of `request` can hold a frame of its own; else the words that refuse it.
std::string TooManyClipsText(const SplitRequest& request, double frameRate);

}  // namespace quillet
