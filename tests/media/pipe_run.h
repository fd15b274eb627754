// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program for the media tests with binary pipes: feeds its standard input from a
// producer and keeps its standard output as bytes (raw pictures and samples), which the
// line-based runner cannot carry.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quillet::testing {

struct PipeRun {
  int exitStatus = -1;       // 128 + signal when a signal ended it; -1 when it did not start
  std::string out;           // standard output, byte for byte
  std::string err;           // standard error
};

// Fills `chunk` with the next piece of standard input; an empty chunk ends the input.
using InputProducer = std::function<void(std::string& chunk)>;

// argv[0] is looked up in PATH; no shell. Without a producer standard input is /dev/null.
PipeRun RunPiped(const std::vector<std::string>& argv, const InputProducer& input = {});

}  // namespace quillet::testing
