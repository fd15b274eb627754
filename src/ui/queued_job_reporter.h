// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reporter a job's thread talks to: everything it tells goes to the window's thread as
// a queued call, its progress reduced to the latest report, and its questions are asked
// there without a loop of their own while the job's thread waits for the answer.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/job_reporter.h"

namespace quillet::ui {

class QueuedJobReporter : public JobReporter {
 public:
  // Asks on the window's thread and returns at once; the answer comes through `answered`.
  using Asker =
      std::function<void(const std::string& text, const std::string& caption,
                         MessageButtons buttons, std::function<void(MessageAnswer)> answered)>;

  // `window` gets the reports on the thread of `windowObject`, which outlives every job.
  QueuedJobReporter(QObject& windowObject, JobReporter& window, Asker ask);

  // The job's thread.
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override;
  void JobStarted(int clipCount) override;
  void JobEnded() override;
  void ShowProgress(const JobProgress& progress) override;
  void ShowPhase(const std::string& text) override;
  void ClipMade(const ClipReport& clip) override;
  void StopPlayback() override;
  [[noreturn]] void EndProcess(int exitCode) override;

  // The window's thread: asks as the job's questions are asked, without a wait.
  void Ask(const std::string& text, const std::string& caption, MessageButtons buttons,
           std::function<void(MessageAnswer)> answered) {
    ask_(text, caption, buttons, std::move(answered));
  }
  // Runs `call` on the window's thread, after everything posted before it.
  void Post(std::function<void()> call);

  // From now on nobody answers: the waits end at once with the negative answer (OK for a
  // plain message), as do those under way. Until Listen.
  void StopListening();
  void Listen();

 private:
  // One answer the job's thread waits for.
  struct Answer {
    std::mutex lock;
    std::condition_variable given;
    bool set = false;
    MessageAnswer value = MessageAnswer::kCancel;
    void Give(MessageAnswer answer);
    MessageAnswer Wait();
  };
  // Runs `ask` on the window's thread and waits until it has given its answer.
  MessageAnswer AskAndWait(std::function<void(std::shared_ptr<Answer>)> ask,
                           MessageAnswer unanswered);

  QObject& windowObject_;  // outlives the job's thread
  JobReporter& window_;
  Asker ask_;
  std::mutex lock_;  // what follows
  bool listening_ = true;
  std::vector<std::pair<std::shared_ptr<Answer>, MessageAnswer>> waiting_;
  std::optional<JobProgress> latestProgress_;  // not yet shown
};

}  // namespace quillet::ui
