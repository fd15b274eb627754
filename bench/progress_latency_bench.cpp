// SPDX-License-Identifier: GPL-3.0-or-later
// How late a progress report from a tool process reaches the window's handler while the
// window waits for the tool in 50 ms slices. Prints the figures; asserts nothing.
//   build/bench/progress_latency_bench
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/message_pump.h"
#include "protocol/shared_map.h"
#include "engine/tool_runner.h"
#include "platform/folders.h"
#include "quiet_window.h"

namespace {

using namespace quillet;

// Nanoseconds from the monotonic clock, which a change of the wall clock does not move. The
// progress handler subtracts a posted stamp from this reading, so the two must come from the same
// clock.
long long NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The LL factor makes the product 64 bits wide even where time_t is narrower.
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main() {
  constexpr int kReports = 100;
  constexpr int kSliceMs = 50;
  bench::QuietWindow window;
  MessagePipe pipe;
  MessagePump pump(pipe);
  SharedMap map;
  // The process id keeps two runs at the same time from opening one region.
  const std::string region = "quillet-latency-" + std::to_string(getpid());
  if (!map.Open(region)) {
    std::fprintf(stderr, "cannot create the status record\n");
    return 1;
  }
  // Written before the launch, because the tool gets the region's name on its command line.
  map.Block()->hwndNotify = pipe.ToolHandle();

  std::vector<double> latenciesMs;
  // The message's second value is taken as a time in nanoseconds: a difference of 2500000 is
  // stored as 2.5 ms.
  pump.SetHandler(WM_TOOL_PROGRESS, [&](std::uint32_t, std::int64_t postedAt) {
    latenciesMs.push_back(static_cast<double>(NowNanoseconds() - postedAt) / 1e6);
  });
  ToolRunner runner(window, pump, platform::TemporaryFolder());
  const std::string line = " -sfm " + region + " \"in\" -fake-progress " +
                           std::to_string(kReports) + " -fake-stamp 7 -fake-bytes -1";
  if (!runner.LaunchTool(FAKE_TOOL_PATH, line)) return 1;
  runner.WaitForTool(kSliceMs);
  ::unlink(runner.LastLogPath().c_str());

  // An empty list must stop here: front() and back() need an element, and size() - 1 would wrap
  // around.
  if (latenciesMs.empty()) {
    std::fprintf(stderr, "no report arrived\n");
    return 1;
  }
  std::sort(latenciesMs.begin(), latenciesMs.end());
  // The index is cut down to a whole number: with 100 reports, 0.5 gives 49.5 and so element 49,
  // and 0.99 gives element 98.
  auto at = [&](double q) { return latenciesMs[static_cast<std::size_t>(q * (latenciesMs.size() - 1))]; };
  std::printf("progress reports: %zu of %d, wait slice %d ms\n", latenciesMs.size(), kReports,
              kSliceMs);
  std::printf("latency ms: min %.3f  median %.3f  p99 %.3f  max %.3f\n", latenciesMs.front(),
              at(0.5), at(0.99), latenciesMs.back());
  return 0;
}
