#pragma once
// A window for benchmarks: shows nothing, keeps nothing, prints messages to stderr.
#include <cstdio>
#include <cstdlib>

#include "engine/window_interface.h"

namespace quillet::bench {

class QuietWindow : public SplitterWindow {
 public:
  MessageAnswer ShowMessage(const std::string& text, const std::string&,
                            MessageButtons) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return MessageAnswer::kOk;
  }
  void SetProgressRange(int, int) override {}
  void SetProgressPosition(int) override {}
  void SetControlText(int, const std::string&) override {}
  void EnableControl(int, bool) override {}
  WindowChoices ReadControls() override { return {}; }
  void StopPlayback() override {}
  void ProcessWindowEvents() override {}
  [[noreturn]] void EndProcess(int code) override { std::_Exit(code); }
};

}  // namespace quillet::bench
