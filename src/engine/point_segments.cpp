// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/point_segments.h"

#include <cmath>

namespace quillet {
namespace {

constexpr double kSameTime = 1e-6;

// Two points that are the start and the end of one stretch.
bool EndsOfOneStretch(const media::CutPoint& a, const media::CutPoint& b) {
  return a.kind != media::CutPointKind::kScene && a.kind == b.kind &&
         std::fabs(a.stretchStart - b.stretchStart) < kSameTime &&
         std::fabs(a.stretchEnd - b.stretchEnd) < kSameTime &&
         a.stretchEnd - a.stretchStart > kSameTime && a.seconds < b.seconds;
}

}  // namespace

std::vector<Segment> SegmentsFromCutPoints(const std::vector<media::CutPoint>& points,
                                           double duration, double shortest) {
  std::vector<Segment> segments;
  double start = 0.0;
  for (std::size_t i = 0; i <= points.size(); ++i) {
    const double end = i < points.size() ? points[i].seconds : duration;
    if (end - start >= shortest && end <= duration + kSameTime) segments.push_back({start, end, ""});
    if (i == points.size()) break;
    // From the end of a stretch on, not through it.
    if (i + 1 < points.size() && EndsOfOneStretch(points[i], points[i + 1])) {
      start = points[++i].seconds;
    } else {
      start = end;
    }
  }
  return segments;
}

}  // namespace quillet
