// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running a program to completion and keeping what it printed, without a shell in between.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillet::platform {

struct CapturedRun {
  bool started = false;
  int exitStatus = -1;  // the program's exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  std::string startError;  // why it could not be started
  bool timedOut = false;   // ended (killed) by the time limit
  bool stopped = false;    // ended (killed) because `stop` said so
};

// How long a run may take (0: no limit), and what ends it early: asked several times a
// second. Either ends the program with SIGKILL; what it printed so far is kept.
struct RunLimits {
  std::chrono::milliseconds timeLimit{0};
  std::function<bool()> stop;
};

// Starts argv[0] (looked up in PATH when it holds no '/') with standard input on /dev/null,
// reads both of its outputs until it ends and reaps it. Output beyond `maxBytes` per stream is
// dropped, so a runaway program cannot exhaust memory.
CapturedRun RunCaptured(const std::vector<std::string>& argv,
                        std::size_t maxBytes = 256u * 1024u * 1024u, const RunLimits& limits = {});

}  // namespace quillet::platform
