// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/key_frame_snap.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Key frames every 2 s in a 9 s video.
const std::vector<double> kKeys = {0.0, 2.0, 4.0, 6.0, 8.0};
constexpr double kEnd = 9.0;

TEST(KeyFrameSnapTest, BoundariesMoveToTheNextKeyFrame) {
  struct Case {
    double seconds;
    double expected;
  };
  const Case cases[] = {
      {0.0, 0.0},     {0.1, 2.0},    {2.0, 2.0},
      {1.9996, 2.0},  // a boundary written to six digits names the key frame
      {2.0006, 4.0},  {7.5, 8.0},    {8.5, kEnd}, {20.0, kEnd},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SnapToKeyFrame(c.seconds, kKeys, kEnd), c.expected) << c.seconds;
  }
  EXPECT_DOUBLE_EQ(SnapToKeyFrame(1.0, {}, kEnd), kEnd);
}

// Clips of a job tile the video between key frames; one whose ends share a key frame is
// marked empty rather than dropped, so the list stays parallel to the plan.
TEST(KeyFrameSnapTest, APlanTilesBetweenKeyFrames) {
  const std::vector<PlannedSpan> plan = {{0.5, 3.0}, {3.5, 0.4}, {3.9, 3.0}, {6.9, 2.1}};
  const auto snapped = SnapPlanToKeyFrames(plan, kKeys, kEnd);
  ASSERT_EQ(snapped.size(), plan.size());
  const SnappedSpan expected[] = {
      {2.0, 4.0, false}, {4.0, 4.0, true}, {4.0, 8.0, false}, {8.0, kEnd, false}};
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_DOUBLE_EQ(snapped[i].startSeconds, expected[i].startSeconds) << i;
    EXPECT_DOUBLE_EQ(snapped[i].endSeconds, expected[i].endSeconds) << i;
    EXPECT_EQ(snapped[i].empty, expected[i].empty) << i;
    if (i > 0) {
      EXPECT_DOUBLE_EQ(snapped[i].startSeconds, snapped[i - 1].endSeconds) << i;
    }
  }
}

// What the window says before a key-frame copy: the starts the clips will really have.
TEST(KeyFrameSnapTest, StartsTextNamesTheKeyFramesTheClipsStartOn) {
  struct Case {
    const char* name;
    int mode;
    double markStart, markEnd, value;
    const char* expected;
  };
  const Case cases[] = {
      {"one block", kSplitOneBlock, 0.5, 7.0, 0, "Key-frame cut: the clip starts at 00:00:02.0"},
      {"three clips", kSplitIntoClips, 0.0, 9.0, 3,
       "Key-frame cut: the clips start at 00:00:00.0, 00:00:04.0 and 00:00:06.0"},
      {"many clips", kSplitEverySeconds, 0.0, 9.0, 1,
       "Key-frame cut: the clips start at 00:00:00.0, 00:00:02.0, 00:00:04.0, 00:00:06.0, ...; "
       "4 clips have no key frame of their own and are not made"},
      {"by size", kSplitEveryMegabytes, 0.0, 9.0, 1, ""},
      {"no range", kSplitIntoClips, 3.0, 3.0, 2, ""},
  };
  for (const Case& c : cases) {
    SplitRequest request;
    request.split.mode = c.mode;
    request.markStart = c.markStart;
    request.markEnd = c.markEnd;
    request.split.clips = request.split.seconds = request.split.megabytes = c.value;
    EXPECT_EQ(KeyFrameStartsText(request, kKeys, kEnd), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quillet
