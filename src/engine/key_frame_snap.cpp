#include "engine/key_frame_snap.h"

#include <algorithm>

namespace quillet {
namespace {

// The tool reads a boundary given to six digits as the frame within half a millisecond.
constexpr double kBoundaryTolerance = 0.0005;

}  // namespace

double SnapToKeyFrame(double seconds, const std::vector<double>& keyFrames, double videoEnd) {
  const auto at = std::lower_bound(keyFrames.begin(), keyFrames.end(),
                                   seconds - kBoundaryTolerance);
  return at == keyFrames.end() ? videoEnd : std::min(*at, videoEnd);
}

std::vector<SnappedSpan> SnapPlanToKeyFrames(const std::vector<PlannedSpan>& plan,
                                             const std::vector<double>& keyFrames,
                                             double videoEnd) {
  std::vector<SnappedSpan> snapped;
  snapped.reserve(plan.size());
  for (const PlannedSpan& span : plan) {
    SnappedSpan s;
    s.startSeconds = SnapToKeyFrame(span.startSeconds, keyFrames, videoEnd);
    s.endSeconds = SnapToKeyFrame(span.startSeconds + span.lengthSeconds, keyFrames, videoEnd);
    s.empty = !(s.endSeconds > s.startSeconds);
    snapped.push_back(s);
  }
  return snapped;
}

}  // namespace quillet
