/*
 * Stands in for the splitter window: it stores what the engine sets, returns the answers and
 * choices a test prepared, and runs the test's hooks during messages and event rounds. Controls
 * are kept by id with their latest value alone, so a test that needs a value from the middle of a
 * job has to look from a hook.
 */
#pragma once
// A window that records what the engine asks of it, for tests.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/window_interface.h"

namespace quillet::testing {

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageButtons buttons;
};

// Thrown by EndProcess so a test sees the fatal path instead of the process ending.
struct ProcessEnded : std::runtime_error {
  explicit ProcessEnded(int code) : std::runtime_error("process ended"), exitCode(code) {}
  int exitCode;
};

class FakeWindow : public SplitterWindow {
 public:
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override {
    messages.push_back({text, caption, buttons});
    // The hook runs before answer is read, so it can set the reply to this very message.
    if (onMessage) onMessage(messages.back());
    return answer;
  }
  void SetProgressRange(int low, int high) override {
    progressLow = low;
    progressHigh = high;
  }
  void SetProgressPosition(int position) override { progressPosition = position; }
  void SetControlText(int controlId, const std::string& text) override {
    texts[controlId] = text;
  }
  void EnableControl(int controlId, bool enabled) override { enabled_[controlId] = enabled; }
  WindowChoices ReadControls() override {
    ++controlReads;
    // Returns a copy, so a later change to choices is seen only at the next read.
    return choices;
  }
  void StopPlayback() override { ++playbackStops; }
  void ProcessWindowEvents() override {
    ++eventRounds;
    if (onEvents) onEvents();
  }
  [[noreturn]] void EndProcess(int exitCode) override { throw ProcessEnded(exitCode); }

  // A control the engine never touched counts as enabled, so true does not prove that
  // EnableControl was called.
  bool IsEnabled(int controlId) const {
    auto it = enabled_.find(controlId);
    return it == enabled_.end() || it->second;
  }
  // Unset and empty texts look alike here; texts itself tells them apart.
  std::string Text(int controlId) const {
    auto it = texts.find(controlId);
    return it == texts.end() ? std::string() : it->second;
  }

  MessageAnswer answer = MessageAnswer::kOk;
  std::function<void(const ShownMessage&)> onMessage;  // runs inside the message box
  std::function<void()> onEvents;                      // runs on every event round
  WindowChoices choices;

  std::vector<ShownMessage> messages;
  std::map<int, std::string> texts;
  int progressLow = 0;
  int progressHigh = 0;
  int progressPosition = 0;
  int controlReads = 0;
  int playbackStops = 0;
  int eventRounds = 0;

 private:
  std::map<int, bool> enabled_;
};

}  // namespace quillet::testing
