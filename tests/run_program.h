// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program (ffmpeg, ffprobe, a reader) for a test and keeps what it printed.
#include <string>
#include <vector>

#include "child_process.h"

namespace quillet::testing {

struct RunOutput {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// `extraEnvironment` entries ("NAME=value") are added to this process's environment.
inline RunOutput RunCapture(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnvironment = {}) {
  RunOutput result;
  tools::ChildProcess child;
  std::string error;
  if (!child.Start(argv, extraEnvironment, error)) {
    result.err = error;
    return result;
  }
  while (child.Poll(1000, [&](tools::ChildProcess::Stream stream, std::string_view line) {
    (stream == tools::ChildProcess::kStdout ? result.out : result.err).append(line).append("\n");
  })) {
  }
  result.exitStatus = child.Wait();
  return result;
}

}  // namespace quillet::testing
