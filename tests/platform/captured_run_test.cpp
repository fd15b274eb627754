// SPDX-License-Identifier: GPL-3.0-or-later
// A captured run that would not end by itself: its time limit or a stop ends it.
#include "platform/captured_run.h"

#include <gtest/gtest.h>

#include <csignal>

namespace quillet::platform {
namespace {

TEST(CapturedRunTest, ARunThatWouldNotEndIsEndedByItsLimits) {
  struct Case {
    const char* what;
    RunLimits limits;
    bool timedOut;
    bool stopped;
  };
  const Case cases[] = {
      {"time limit", {std::chrono::milliseconds(200), {}}, true, false},
      {"stop", {std::chrono::milliseconds(0), [] { return true; }}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A program that waits far longer than any test may take.
    const CapturedRun run = RunCaptured({"sleep", "600"}, 1024, c.limits);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.timedOut, c.timedOut);
    EXPECT_EQ(run.stopped, c.stopped);
    EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
  }
}

TEST(CapturedRunTest, ARunWithinItsLimitsIsLeftAlone) {
  const CapturedRun run =
      RunCaptured({"printf", "done"}, 1024, {std::chrono::milliseconds(60000), [] { return false; }});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "done");
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.stopped);
}

}  // namespace
}  // namespace quillet::platform
