// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/queued_job_reporter.h"

#include <QMetaObject>
#include <unistd.h>

#include <algorithm>

namespace quillet::ui {

// Carries a job thread's reports and questions to the window's thread through Qt's event queue.
// Plain reports are posted and return at once, while ShowMessage and StopPlayback go through
// AskAndWait, which blocks the job's thread on a shared Answer until someone calls Give.
// StopListening releases those waits with their fallback answers and makes later ones return
// immediately, until Listen. lock_ guards the listening flag, the list of waits and the latest
// progress; each Answer has a mutex of its own.
void QueuedJobReporter::Answer::Give(MessageAnswer answer) {
  std::lock_guard<std::mutex> guard(lock);
  if (set) return;  // the first answer counts: a box closed after its stop is not asked twice
  set = true;
  value = answer;
  given.notify_all();
}

// The predicate covers both an answer given before the wait began and a spurious wakeup.
MessageAnswer QueuedJobReporter::Answer::Wait() {
  std::unique_lock<std::mutex> guard(lock);
  given.wait(guard, [this] { return set; });
  return value;
}

QueuedJobReporter::QueuedJobReporter(QObject& windowObject, JobReporter& window, Asker ask)
    : windowObject_(windowObject), window_(window), ask_(std::move(ask)) {}

// The queued connection defers the call to the event loop even when posted from the window's own
// thread, so calls run in posting order. Callers capture their arguments by value because the call
// runs after they have returned.
void QueuedJobReporter::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(&windowObject_, std::move(call), Qt::QueuedConnection);
}

// Must not be called on the window's thread: it would block the event loop that has to run the
// question.
MessageAnswer QueuedJobReporter::AskAndWait(std::function<void(std::shared_ptr<Answer>)> ask,
                                            MessageAnswer unanswered) {
  auto answer = std::make_shared<Answer>();
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Checked and registered under one lock, so StopListening either is seen here or finds this
    // entry in waiting_; no wait can slip between the two.
    if (!listening_) return unanswered;
    waiting_.emplace_back(answer, unanswered);
  }
  Post([answer, ask = std::move(ask)] { ask(answer); });
  const MessageAnswer given = answer->Wait();
  std::lock_guard<std::mutex> guard(lock_);
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [&answer](const auto& entry) { return entry.first == answer; }),
                 waiting_.end());
  return given;
}

MessageAnswer QueuedJobReporter::ShowMessage(const std::string& text, const std::string& caption,
                                             MessageButtons buttons) {
  const MessageAnswer unanswered =
      buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel;
  return AskAndWait(
      [this, text, caption, buttons](std::shared_ptr<Answer> answer) {
        ask_(text, caption, buttons, [answer](MessageAnswer given) { answer->Give(given); });
      },
      unanswered);
}

void QueuedJobReporter::JobStarted(int clipCount) {
  Post([this, clipCount] { window_.JobStarted(clipCount); });
}

void QueuedJobReporter::JobEnded() {
  Post([this] { window_.JobEnded(); });
}

// latestProgress_ doubles as the sign that a call is on its way. Three reports before the window
// gets its turn lead to one posted call, which shows the third.
void QueuedJobReporter::ShowProgress(const JobProgress& progress) {
  bool posted;
  {
    std::lock_guard<std::mutex> guard(lock_);
    posted = latestProgress_.has_value();
    latestProgress_ = progress;
  }
  // One call on its way shows whatever is latest when it runs.
  if (posted) return;
  Post([this] {
    std::optional<JobProgress> latest;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // The swap empties latestProgress_, so the next report posts a new call. The window is
      // called after the lock is released, so drawing does not hold up the job's thread.
      latest.swap(latestProgress_);
    }
    if (latest) window_.ShowProgress(*latest);
  });
}

void QueuedJobReporter::ShowPhase(const std::string& text) {
  Post([this, text] { window_.ShowPhase(text); });
}

void QueuedJobReporter::ClipMade(const ClipReport& clip) {
  Post([this, clip] { window_.ClipMade(clip); });
}

void QueuedJobReporter::StopPlayback() {
  // The player lives on the window's thread; the tools start once it has stopped.
  AskAndWait(
      [this](std::shared_ptr<Answer> answer) {
        window_.StopPlayback();
        answer->Give(MessageAnswer::kOk);
      },
      MessageAnswer::kOk);
}

// _exit skips static destructors, atexit handlers and the flushing of stdio buffers.
void QueuedJobReporter::EndProcess(int exitCode) {
  // Ends the whole program from here; nothing on the window's thread can make it wait.
  ::_exit(exitCode);
}

void QueuedJobReporter::StopListening() {
  std::vector<std::pair<std::shared_ptr<Answer>, MessageAnswer>> waiting;
  {
    std::lock_guard<std::mutex> guard(lock_);
    listening_ = false;
    // Copied so that the answers are given without holding lock_; each woken thread takes that
    // lock to remove its own entry.
    waiting = waiting_;
  }
  for (auto& [answer, unanswered] : waiting) answer->Give(unanswered);
}

void QueuedJobReporter::Listen() {
  std::lock_guard<std::mutex> guard(lock_);
  listening_ = true;
}

}  // namespace quillet::ui
