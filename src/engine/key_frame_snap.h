// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a key-frame copy really cuts a planned job. The encoder tool moves every boundary to
// the first clean key frame at or after it (the end of the video when none follows), so the
// clips tile the video between key frames; this gives the window the same figures before
// the job runs.
#include <string>
#include <vector>

#include "engine/clip_planner.h"

namespace quillet {

struct PlannedSpan {
  double startSeconds = 0.0;
  double lengthSeconds = 0.0;
};

struct SnappedSpan {
  double startSeconds = 0.0;  // a key frame's time
  double endSeconds = 0.0;    // the next boundary's key frame, or the video's end
  bool empty = false;         // no key frame between start and end: the clip is not made
};

// The first key frame at or after `seconds` (within half a millisecond, as the tool reads
// boundaries), or `videoEnd` when there is none. `keyFrames` is sorted, in seconds from the
// video's start.
double SnapToKeyFrame(double seconds, const std::vector<double>& keyFrames, double videoEnd);

// Each planned clip snapped; the list keeps the plan's order and length.
std::vector<SnappedSpan> SnapPlanToKeyFrames(const std::vector<PlannedSpan>& plan,
                                             const std::vector<double>& keyFrames,
                                             double videoEnd);

// Where a key-frame copy of `request` really starts its clips, said before Split:
// "Key-frame cut: the clips start at 00:00:02.0, 00:00:04.0 and 00:00:08.0" (the first few
// and "..." for many), and that a clip is not made when two boundaries share a key frame.
// Empty for clips of N MB, whose bounds are not known before the job, and for no clips.
std::string KeyFrameStartsText(const SplitRequest& request, const std::vector<double>& keyFrames,
                               double videoEnd);

}  // namespace quillet
