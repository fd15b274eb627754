// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/progress_display.h"

#include <gtest/gtest.h>

#include "fake_reporter.h"

namespace quillet {
namespace {

using quillet::testing::FakeReporter;

// Checks how tool progress becomes what the reporter shows: a position from 0 to 10000, phase and
// time texts, and a share of the whole job with the time left. A test marks the display busy,
// names a clip, moves the fake clock and sends a progress report, then reads what the fake
// reporter kept. Moving the clock is part of that order, because an update less than 200 ms after
// the last shown one is dropped.
class ProgressDisplayTest : public ::testing::Test {
 protected:
  ProgressDisplayTest() : display(reporter, [this] { return now; }) {}

  // Busy with four clips, the third of them running.
  void StartJob(bool discStep = false) {
    display.SetBusy(true, 4, discStep);
    display.SetClip(2, "/out/trip_clip2.avi");
  }

  // Members are built in this order, so display comes last: it is handed the reporter and a clock
  // that reads now.
  FakeReporter reporter;
  std::uint32_t now = 1000;
  ProgressDisplay display;
};

TEST_F(ProgressDisplayTest, BusyStartsAndEndsTheJobAtTheReporter) {
  StartJob();
  EXPECT_TRUE(display.Busy());
  EXPECT_TRUE(reporter.busy);
  EXPECT_EQ(reporter.clipCountShown, 4);
  EXPECT_EQ(display.StartTick(), 1000u);

  now += 500;
  display.OnToolProgress(kProgressEncoding, 5000);
  EXPECT_EQ(reporter.position, 5000);
  display.SetBusy(false);
  EXPECT_FALSE(display.Busy());
  EXPECT_FALSE(reporter.busy);
  EXPECT_EQ(reporter.position, 0);
  EXPECT_EQ(reporter.phaseText, "");
  EXPECT_EQ(reporter.timeText, "");
}

TEST_F(ProgressDisplayTest, EachKindHasItsPositionAndPhase) {
  // Kind 0 counts in hundredths of a percent and is capped at 10000. Kind 1 is divided by the disc
  // total, so 30 of 120 gives 2500. Kinds 2 to 4 are whole percents, so 37 becomes 3700. Kind 9
  // passes its value through and has no phase text.
  struct Case {
    std::uint32_t kind;
    std::int64_t value;
    std::uint32_t discTotal;
    int position;
    const char* phase;
    const char* percent;
  } cases[] = {
      {0, 5000, 0, 5000, "[3] /out/trip_clip2.avi", "50.00%"},
      {0, 12000, 0, 10000, "[3] /out/trip_clip2.avi", "100.00%"},
      {1, 30, 120, 2500, "[3] Checking VOB files", "25.00%"},
      {1, 30, 0, 0, "[3] Checking VOB files", "0.00%"},  // a clip under one megabyte
      {2, 37, 0, 3700, "[3] Creating DVD Image", "37.00%"},
      {3, 10, 0, 1000, "[3] Scanning MPEG Files", "10.00%"},
      {4, 99, 0, 9900, "[3] Creating BIN/CUE Image", "99.00%"},
      {9, 1234, 0, 1234, "", "12.34%"},
  };
  StartJob();
  for (const auto& c : cases) {
    // A step of 200 ms keeps a row from being held back as too soon after the one before.
    now += 200;
    display.SetDiscStepTotal(c.discTotal);
    display.OnToolProgress(c.kind, c.value);
    EXPECT_EQ(reporter.position, c.position) << c.kind << "/" << c.value;
    EXPECT_EQ(reporter.phaseText, c.phase);
    const std::string time = reporter.timeText;
    EXPECT_EQ(time.substr(time.size() - std::string(c.percent).size()), c.percent) << time;
  }
}

TEST_F(ProgressDisplayTest, UpdatesAtMostFiveTimesASecond) {
  StartJob();
  now += 200;
  display.OnToolProgress(kProgressEncoding, 1000);
  now += 150;
  display.OnToolProgress(kProgressEncoding, 2000);  // dropped
  EXPECT_EQ(reporter.position, 1000);
  // Now 200 ms after the last shown update but 50 ms after the dropped one: the interval counts
  // from what was shown.
  now += 50;
  display.OnToolProgress(kProgressEncoding, 3000);
  EXPECT_EQ(reporter.position, 3000);
}

TEST_F(ProgressDisplayTest, ElapsedTimeAndTickWrap) {
  now = 0xFFFFFF00u;  // the counter wraps during the job
  StartJob();
  // The start is 256 ms below the wrap, so now ends up smaller than the start tick. Unsigned
  // subtraction still yields 3725000 ms, which is 01:02:05.
  now += (3600 + 2 * 60 + 5) * 1000u;
  display.OnToolProgress(kProgressEncoding, 5000);
  EXPECT_EQ(reporter.timeText, "Elapsed Time:01:02:05      Progress: 50.00%");
  EXPECT_DOUBLE_EQ(reporter.reports.back().elapsedSeconds, 3725.0);
}

TEST_F(ProgressDisplayTest, WholeJobShareAndTimeLeft) {
  struct Case {
    const char* name;
    bool discStep;
    int finishedClips;      // clips 0.. before the running one have ended
    std::uint32_t kind;
    std::int64_t value;     // of the running clip
    // Third clip half done: (2 + 0.5) / 4 gives 6250, halved to 3125 when a disc step follows.
    // Images fill the second half: 5000 plus half of one clip's 1250 gives 5625.
    int jobPosition;
  } cases[] = {
      {"first clip half done", false, 0, kProgressEncoding, 5000, 1250},
      {"third clip half done", false, 2, kProgressEncoding, 5000, 6250},
      {"encoding is half of a disc job", true, 2, kProgressEncoding, 5000, 3125},
      {"images after all four clips", true, 4, kProgressCreatingBinCue, 50, 5625},
  };
  for (const auto& c : cases) {
    now = 1000;
    display.SetBusy(true, 4, c.discStep);
    for (int i = 0; i < c.finishedClips && i < 4; ++i) {
      display.SetClip(i, "/out/c");
      display.ClipFinished(i);
    }
    const bool imaging = c.kind != kProgressEncoding;
    display.SetClip(imaging ? 0 : c.finishedClips, "/out/c",
                    imaging ? JobPhase::kDiscImage : JobPhase::kEncoding);
    now += 10000;
    display.OnToolProgress(c.kind, c.value);
    ASSERT_FALSE(reporter.reports.empty());
    const JobProgress& p = reporter.reports.back();
    EXPECT_EQ(p.jobPosition, c.jobPosition) << c.name;
    EXPECT_EQ(p.clipCount, 4) << c.name;
    // A straight line through what is done: 10 s for this share.
    EXPECT_NEAR(p.remainingSeconds, 10.0 * (10000 - c.jobPosition) / c.jobPosition, 1e-6)
        << c.name;
  }
}

TEST_F(ProgressDisplayTest, ClipsOfASizeFollowTheRangeTheyCover) {
  // 99 clips at most: each clip's own progress is a hundredth of the job, the range is not.
  struct Case {
    const char* name;
    double floor;        // the range the finished clips cover
    std::int64_t covered;  // of the rest, by the running clip
    int jobPosition;
  } cases[] = {
      {"first clip, a tenth of the range", 0.0, 1000, 1000},
      {"second clip, half of the rest", 0.4, 5000, 7000},
      {"nothing reported yet", 0.4, -1, 4000},
  };
  for (const auto& c : cases) {
    now = 1000;
    display.SetBusy(true, 99);
    display.SetClip(0, "/out/c");
    display.SetJobShareFloor(c.floor);
    if (c.covered >= 0) display.OnToolProgress(kProgressRangeCovered, c.covered);
    now += 10000;
    // The clip's own 9000 brings out a report but does not enter the share: a floor of 0.4 with
    // half of the rest covered is 0.4 + 0.6 * 0.5, or 7000.
    display.OnToolProgress(kProgressEncoding, 9000);
    ASSERT_FALSE(reporter.reports.empty());
    const JobProgress& p = reporter.reports.back();
    EXPECT_EQ(p.jobPosition, c.jobPosition) << c.name;
    EXPECT_NEAR(p.remainingSeconds, 10.0 * (10000 - c.jobPosition) / c.jobPosition, 1e-6)
        << c.name;
  }
  // A report of the range is no report of the clip: nothing is shown for it.
  const std::size_t shown = reporter.reports.size();
  // Long past the 200 ms limit, so a missing report cannot be put down to the update rate.
  now += 10000;
  display.OnToolProgress(kProgressRangeCovered, 8000);
  EXPECT_EQ(reporter.reports.size(), shown);
}

TEST_F(ProgressDisplayTest, TimeLeftIsUnknownBeforeAnythingIsDone) {
  StartJob();
  now += 200;
  display.OnToolProgress(kProgressEncoding, 0);
  ASSERT_FALSE(reporter.reports.empty());
  // A negative value stands for unknown: at position 0 there is no share to project the elapsed
  // time from.
  EXPECT_LT(reporter.reports.back().remainingSeconds, 0.0);
  EXPECT_EQ(reporter.reports.back().clipNumber, 3);
}

}  // namespace
}  // namespace quillet
