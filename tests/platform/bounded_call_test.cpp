// SPDX-License-Identifier: GPL-3.0-or-later
// Work that may hang is waited for at most its time limit, and a stop ends the wait; the work
// is told to quit and ends alone, after its caller has gone on.
#include "platform/bounded_call.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace quillet::platform {
namespace {

using namespace std::chrono_literals;

// Work that runs until told to quit, then says it has ended.
std::function<void(const std::atomic<bool>&)> UntilQuit(std::shared_ptr<std::atomic<bool>> ended) {
  return [ended](const std::atomic<bool>& quit) {
    while (!quit) std::this_thread::sleep_for(1ms);
    *ended = true;
  };
}

void WaitUntil(const std::atomic<bool>& flag) {
  while (!flag) std::this_thread::sleep_for(1ms);
}

TEST(BoundedCall, FinishedWorkHandsItsResultBack) {
  auto result = std::make_shared<int>(0);
  EXPECT_EQ(RunBounded([result](const std::atomic<bool>&) { *result = 42; }, 60s),
            BoundedEnd::kDone);
  EXPECT_EQ(*result, 42);
}

TEST(BoundedCall, AStopOrTheTimeLimitEndsTheWaitAndTellsTheWorkToQuit) {
  struct Case {
    const char* name;
    std::chrono::milliseconds limit;
    bool stop;
    BoundedEnd expected;
  };
  const Case cases[] = {
      {"time limit", 20ms, false, BoundedEnd::kTimedOut},
      {"stop", 3600s, true, BoundedEnd::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    int asked = 0;
    const auto stop = [&] { return c.stop && ++asked > 2; };
    EXPECT_EQ(RunBounded(UntilQuit(ended), c.limit, stop), c.expected);
    WaitUntil(*ended);  // the work heard it
  }
}

}  // namespace
}  // namespace quillet::platform
