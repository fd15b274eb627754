// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks share: running a program with its messages passed on, and the median
// of repeated timings (one slow round on a shared machine must not set the figure).
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace quillet::bench {

// Runs `argv` to its end, its output lines echoed on standard error; its exit status, or -1
// when it could not start.
inline int RunEchoed(const std::vector<std::string>& argv) {
  tools::ChildProcess child;
  std::string error;
  if (!child.Start(argv, {}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return -1;
  }
  while (child.Poll(1000, [](tools::ChildProcess::Stream, std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  })) {
  }
  return child.Wait();
}

// Runs `argv` to its end, its output dropped; its exit status, or -1 when it could not start.
inline int RunQuiet(const std::vector<std::string>& argv) {
  tools::ChildProcess child;
  std::string error;
  if (!child.Start(argv, {}, error)) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0].c_str(), error.c_str());
    return -1;
  }
  while (child.Poll(1000, [](tools::ChildProcess::Stream, std::string_view) {})) {
  }
  return child.Wait();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace quillet::bench
