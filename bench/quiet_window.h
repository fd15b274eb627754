// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reporter for benchmarks: shows nothing, keeps nothing, prints messages to stderr.
#include <cstdio>
#include <cstdlib>

#include "engine/job_reporter.h"

namespace quillet::bench {

class QuietWindow : public JobReporter {
 public:
  MessageAnswer ShowMessage(const std::string& text, const std::string&,
                            MessageButtons) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return MessageAnswer::kOk;
  }
  void JobStarted(int) override {}
  void JobEnded() override {}
  void ShowProgress(const JobProgress&) override {}
  void ShowPhase(const std::string&) override {}
  [[noreturn]] void EndProcess(int code) override { std::_Exit(code); }
};

}  // namespace quillet::bench
