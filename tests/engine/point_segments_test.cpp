// SPDX-License-Identifier: GPL-3.0-or-later
// Found cut points turned into segments: scene changes cut the video into pieces that touch,
// the ends of black and silent stretches leave the stretch out.
#include "engine/point_segments.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using media::CutPoint;
using media::CutPointKind;

// Feeds lists of cut points to SegmentsFromCutPoints for a ten-second video and compares the start
// and end pairs that come back, in order. A scene point is its own stretch of no length. A black
// point also carries the bounds of its stretch, so it can be told whether its time lies at an end
// of the stretch or inside it.
CutPoint Scene(double t) { return {t, CutPointKind::kScene, t, t}; }
CutPoint Black(double t, double from, double to) { return {t, CutPointKind::kBlack, from, to}; }

struct Case {
  const char* what;
  std::vector<CutPoint> points;
  std::vector<std::pair<double, double>> segments;
};

TEST(PointSegmentsTest, SegmentsRunBetweenThePointsAndLeaveStretchesOut) {
  // One frame at 25 pictures a second. The stretch starting at 0.02 needs it: a piece from 0 to
  // 0.02 is shorter than 0.04 and is expected to be dropped.
  const double frame = 0.04;
  const Case cases[] = {
      {"no point: the whole video", {}, {{0, 10}}},
      {"scene changes", {Scene(2), Scene(5)}, {{0, 2}, {2, 5}, {5, 10}}},
      {"a stretch's middle cuts like a scene", {Black(4, 3, 5)}, {{0, 4}, {4, 10}}},
      {"a stretch's ends leave it out", {Black(3, 3, 5), Black(5, 3, 5)}, {{0, 3}, {5, 10}}},
      {"a stretch at the start leaves no sliver",
       {Black(0.02, 0.02, 1), Black(1, 0.02, 1), Scene(6)},
       {{1, 6}, {6, 10}}},
      {"a stretch to the end", {Scene(2), Black(8, 8, 10), Black(10, 8, 10)}, {{0, 2}, {2, 8}}},
      {"two stretches of different kinds do not pair",
       {Black(3, 3, 5), {5, CutPointKind::kSilence, 3, 5}},
       {{0, 3}, {3, 5}, {5, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Segment> made = SegmentsFromCutPoints(c.points, 10.0, frame);
    std::vector<std::pair<double, double>> got;
    for (const Segment& s : made) got.emplace_back(s.start, s.end);
    EXPECT_EQ(got, c.segments);
  }
}

}  // namespace
}  // namespace quillet
