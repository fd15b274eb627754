#pragma once
// Where a key-frame copy really cuts a planned job. The encoder tool moves every boundary to
// the first clean key frame at or after it (the end of the video when none follows), so the
// clips tile the video between key frames; this gives the window the same figures before
// the job runs.
#include <vector>

namespace quillet {

struct PlannedSpan {
  double startSeconds = 0.0;
  double lengthSeconds = 0.0;
};

struct SnappedSpan {
  double startSeconds = 0.0;  // a key frame's time
  double endSeconds = 0.0;    // the next boundary's key frame, or the video's end
  bool empty = false;         // no key frame between start and end: the clip cannot be cut
};

// The first key frame at or after `seconds` (within half a millisecond, as the tool reads
// boundaries), or `videoEnd` when there is none. `keyFrames` is sorted, in seconds from the
// video's start.
double SnapToKeyFrame(double seconds, const std::vector<double>& keyFrames, double videoEnd);

// Each planned clip snapped; the list keeps the plan's order and length.
std::vector<SnappedSpan> SnapPlanToKeyFrames(const std::vector<PlannedSpan>& plan,
                                             const std::vector<double>& keyFrames,
                                             double videoEnd);

}  // namespace quillet
