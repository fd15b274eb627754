// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reporter that records what a job tells it, for tests.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/job_reporter.h"
#include "engine/message_pump.h"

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

// A pump that runs `round` after every round of its waits, where a test acts on a job that
// is under way.
struct RoundPump : MessagePump {
  RoundPump(MessagePipe& pipe, std::function<void()> round) : MessagePump(pipe) {
    SetRoundHook(std::move(round));
  }
};

class FakeReporter : public JobReporter {
 public:
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override {
    messages.push_back({text, caption, buttons});
    if (onMessage) onMessage(messages.back());
    return answer;
  }
  void JobStarted(int clipCount) override {
    busy = true;
    ++jobsStarted;
    clipCountShown = clipCount;
    position = 0;
  }
  void JobEnded() override {
    busy = false;
    position = 0;
    phaseText.clear();
    timeText.clear();
  }
  void ShowProgress(const JobProgress& progress) override {
    phaseText = progress.phaseText;
    timeText = progress.timeText;
    position = progress.position;
    reports.push_back(progress);
  }
  void ShowPhase(const std::string& text) override { phaseText = text; }
  void ClipMade(const ClipReport& clip) override { clips.push_back(clip); }
  void StopPlayback() override { ++playbackStops; }
  // One round of a wait, run by the pump (RoundPump).
  void EventRound() {
    ++eventRounds;
    if (onEvents) onEvents();
  }
  [[noreturn]] void EndProcess(int exitCode) override { throw ProcessEnded(exitCode); }

  MessageAnswer answer = MessageAnswer::kOk;
  std::function<void(const ShownMessage&)> onMessage;  // runs inside the message box
  std::function<void()> onEvents;                      // runs on every event round

  std::vector<ShownMessage> messages;
  bool busy = false;
  int jobsStarted = 0;
  int clipCountShown = 0;
  std::string phaseText;
  std::string timeText;
  int position = 0;
  std::vector<JobProgress> reports;
  std::vector<ClipReport> clips;
  int playbackStops = 0;
  int eventRounds = 0;
};

}  // namespace quillet::testing
