// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frame_grid.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FrameGrid, TheFirstFrameAtOrAfterATime) {
  struct Case {
    double seconds, rate, expected;
  };
  const Case cases[] = {
      {62.356, 20.0, 62.40},
      {62.35, 20.0, 62.35},
      // A binary hair under a frame's start is that frame.
      {2499 * 0.01 + 0.0099999999, 25.0, 25.0},
      {1001.0 / 30000.0 - 1e-9, 30000.0 / 1001.0, 1001.0 / 30000.0},
      {0.0, 25.0, 0.0},
      // Without a rate the time stays.
      {12.345, 0.0, 12.345},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FrameAtOrAfter(c.seconds, c.rate), c.expected, 1e-9) << c.seconds;
  }
}

TEST(FrameGrid, APositionStandsForTheFrameNearestIt) {
  struct Case {
    int position;
    double duration, rate, expected;
  };
  // 623.5 s over 10000 positions: 62.35 ms a position, more than a frame at 20 per second.
  const Case cases[] = {
      // The player put the thumb at 6236 for the frame at 62.36 (or 62.356 rounded there).
      {6236, 100.0, 25.0, 62.36},
      {1000, 623.5, 20.0, 62.35},
      {5000, 4.0, 25.0, 2.0},
      {0, 4.0, 25.0, 0.0},
      // The right end is the end of the video, never past it.
      {10000, 10.01, 25.0, 10.01},
      {10000, 100.0, 25.0, 100.0},
      // Without a rate: the position's own time.
      {2500, 100.0, 0.0, 25.0},
      // No length: nothing to stand for.
      {2500, 0.0, 25.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FrameAtPosition(c.position, 10000, c.duration, c.rate), c.expected, 1e-9)
        << c.position << " of " << c.duration;
  }
}

}  // namespace
}  // namespace quillet
