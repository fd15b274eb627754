#pragma once
// How a job run from the command line reports: a progress bar on a terminal, plain lines
// otherwise, or one JSON object per line on standard output.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/job_reporter.h"

namespace quillet::cli {

// A JSON string literal, quotes included.
std::string JsonString(const std::string& text);

class CliReporter : public JobReporter {
 public:
  CliReporter(bool json, bool terminal) : json_(json), terminal_(terminal) {}

  void SetFile(const std::string& path) { file_ = path; }
  // Called between the waits' slices: the place where Ctrl+C turns into a stop.
  void SetEventHook(std::function<void()> hook) { hook_ = std::move(hook); }

  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override;
  void JobStarted(int clipCount) override;
  void JobEnded() override;
  void ShowProgress(const JobProgress& progress) override;
  void ShowPhase(const std::string& text) override;
  void ClipMade(const ClipReport& clip) override;
  void ProcessEvents() override;
  [[noreturn]] void EndProcess(int exitCode) override;

  const std::vector<ClipReport>& Clips() const { return clips_; }
  const std::vector<std::string>& Messages() const { return messages_; }
  void ClearFile() {
    clips_.clear();
    messages_.clear();
  }

 private:
  void ClearBar();

  bool json_;
  bool terminal_;
  bool barShown_ = false;
  std::string file_;
  std::function<void()> hook_;
  std::vector<ClipReport> clips_;
  std::vector<std::string> messages_;
};

}  // namespace quillet::cli
