// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the window's small queue from a tool that reports on every line of its helper.
#include "protocol/progress_poster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "protocol/progress_kind.h"

namespace quillet::tools {
namespace {

using std::chrono::milliseconds;
using Posted = std::pair<std::uint32_t, std::int64_t>;

// Drives a ProgressPoster through scripted steps on a made-up clock and compares what it posts.
// Posts sets the clock to each step's time, makes the call the step names, and collects the pairs
// that reach the callback, so a spacing of 200 ms is tested without waiting. A step's kind and
// value count for kReport and kFinish, its fraction for kFraction alone, and kFinishClip uses none
// of them.
struct Step {
  int atMs;
  enum { kReport, kFinish, kFraction, kFinishClip } what;
  std::uint32_t kind;
  std::int64_t value;
  double fraction;
};

std::vector<Posted> Posts(milliseconds spacing, const std::vector<Step>& steps) {
  std::vector<Posted> posted;
  // The clock function captures this by reference, so the poster sees each new time set in the
  // loop.
  ProgressPoster::Clock::time_point now{};
  ProgressPoster poster([&](std::uint32_t kind, std::int64_t value) { posted.emplace_back(kind, value); },
                        spacing, [&] { return now; });
  for (const Step& s : steps) {
    // Times count from the clock's epoch, not from the step before: 60 followed by 300 is a gap of
    // 240 ms.
    now = ProgressPoster::Clock::time_point{} + milliseconds(s.atMs);
    switch (s.what) {
      case Step::kReport: poster.Report(s.kind, s.value); break;
      case Step::kFinish: poster.Finish(s.kind, s.value); break;
      case Step::kFraction: poster.ReportClipFraction(s.fraction); break;
      case Step::kFinishClip: poster.FinishClip(); break;
    }
  }
  return posted;
}

// Fractions are posted in ten-thousandths: 0.5 becomes 5000, a later 0.25 is dropped, and -1.0 and
// 7.0 are held to 0 and 10000. A repeated 1.0 posts nothing more, while FinishClip posts 10000
// again.
TEST(ProgressPosterTest, PostsChangesNoFasterThanItsSpacing) {
  const struct {
    const char* name;
    int spacingMs;
    std::vector<Step> steps;
    std::vector<Posted> posted;
  } cases[] = {
      {"repeats dropped, every change kept without spacing", 0,
       {{0, Step::kReport, 3, 1, 0}, {1, Step::kReport, 3, 1, 0}, {2, Step::kReport, 3, 2, 0},
        {3, Step::kReport, 4, 2, 0}, {4, Step::kReport, 3, 1, 0}},
       {{3, 1}, {3, 2}, {4, 2}, {3, 1}}},
      {"a value too soon is dropped, a new kind is not", 200,
       {{0, Step::kReport, 1, 5, 0}, {50, Step::kReport, 1, 6, 0}, {60, Step::kReport, 2, 7, 0},
        {300, Step::kReport, 2, 8, 0}},
       {{1, 5}, {2, 7}, {2, 8}}},
      {"finish always goes through", 200,
       {{0, Step::kReport, 2, 50, 0}, {10, Step::kFinish, 2, 100, 0}, {20, Step::kFinish, 2, 100, 0}},
       {{2, 50}, {2, 100}, {2, 100}}},
      {"a clip's share never goes back and its end is never held", 200,
       {{0, Step::kFraction, 0, 0, 0.5}, {300, Step::kFraction, 0, 0, 0.25},
        {310, Step::kFraction, 0, 0, 1.0}, {320, Step::kFraction, 0, 0, 1.0}},
       {{kProgressEncoding, 5000}, {kProgressEncoding, 10000}}},
      {"a share out of range is held to the bar", 0,
       {{0, Step::kFraction, 0, 0, -1.0}, {1, Step::kFraction, 0, 0, 7.0}, {2, Step::kFinishClip, 0, 0, 0}},
       {{kProgressEncoding, 0}, {kProgressEncoding, 10000}, {kProgressEncoding, 10000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Posts(milliseconds(c.spacingMs), c.steps), c.posted);
  }
}

}  // namespace
}  // namespace quillet::tools
