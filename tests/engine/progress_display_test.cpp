#include "engine/progress_display.h"

#include <gtest/gtest.h>

#include "fake_window.h"

namespace quillet {
namespace {

using quillet::testing::FakeWindow;

class ProgressDisplayTest : public ::testing::Test {
 protected:
  ProgressDisplayTest() : display(window, state, [this] { return now; }) {
    state.m_nClipIndex = 2;
    state.m_strClipName = "/out/trip_clip2.avi";
  }

  FakeWindow window;
  SplitterState state;
  std::uint32_t now = 1000;
  ProgressDisplay display;
};

TEST_F(ProgressDisplayTest, BusyLocksTheJobControlsAndFreesStop) {
  display.SetBusy(true);
  EXPECT_EQ(state.m_bBusy, 1);
  EXPECT_EQ(window.progressHigh, 10000);
  EXPECT_EQ(state.m_dwStartTick, 1000u);
  EXPECT_TRUE(window.IsEnabled(control::kStopButton));
  for (int id : {control::kOutputFormatList, control::kModeMegabytes, control::kClipsUnit,
                 control::kDiscLabelField, control::kAdvancedButton}) {
    EXPECT_FALSE(window.IsEnabled(id)) << id;
  }

  now += 500;
  display.OnToolProgress(kProgressEncoding, 5000);
  display.SetBusy(false);
  EXPECT_EQ(state.m_bBusy, 0);
  EXPECT_EQ(window.progressPosition, 0);
  EXPECT_EQ(window.Text(control::kPhaseLabel), "");
  EXPECT_EQ(window.Text(control::kTimeLabel), "");
  EXPECT_FALSE(window.IsEnabled(control::kStopButton));
  EXPECT_TRUE(window.IsEnabled(control::kOutputFormatList));
}

TEST_F(ProgressDisplayTest, EachKindHasItsPositionAndPhase) {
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
  display.SetBusy(true);
  for (const auto& c : cases) {
    now += 200;
    state.m_nDiscStepTotal = c.discTotal;
    display.OnToolProgress(c.kind, c.value);
    EXPECT_EQ(window.progressPosition, c.position) << c.kind << "/" << c.value;
    EXPECT_EQ(window.Text(control::kPhaseLabel), c.phase);
    const std::string time = window.Text(control::kTimeLabel);
    EXPECT_EQ(time.substr(time.size() - std::string(c.percent).size()), c.percent) << time;
  }
}

TEST_F(ProgressDisplayTest, UpdatesAtMostFiveTimesASecond) {
  display.SetBusy(true);
  now += 200;
  display.OnToolProgress(kProgressEncoding, 1000);
  now += 150;
  display.OnToolProgress(kProgressEncoding, 2000);  // dropped
  EXPECT_EQ(window.progressPosition, 1000);
  now += 50;
  display.OnToolProgress(kProgressEncoding, 3000);
  EXPECT_EQ(window.progressPosition, 3000);
}

TEST_F(ProgressDisplayTest, ElapsedTimeAndTickWrap) {
  now = 0xFFFFFF00u;  // the counter wraps during the job
  display.SetBusy(true);
  now += (3600 + 2 * 60 + 5) * 1000u;
  display.OnToolProgress(kProgressEncoding, 5000);
  EXPECT_EQ(window.Text(control::kTimeLabel), "Elapsed Time:01:02:05      Progress: 50.00%");
}

}  // namespace
}  // namespace quillet
