// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Found cut points as segments: one between each two points, from the video's start to its
// end. Where the points are the two ends of a black or silent stretch, the stretch itself is
// no segment, so the pictures between programmes or the silence between songs are left out.
#include <vector>

#include "engine/cut_list.h"
#include "media/cut_points.h"

namespace quillet {

// `points` in time order; segments shorter than `shortest` seconds (a frame) are dropped.
std::vector<Segment> SegmentsFromCutPoints(const std::vector<media::CutPoint>& points,
                                           double duration, double shortest);

}  // namespace quillet
