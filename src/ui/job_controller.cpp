// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/job_controller.h"

#include "protocol/posted_message.h"

namespace quillet::ui {

JobController::JobController(QObject& windowObject, JobReporter& window,
                             QueuedJobReporter::Asker ask, JobControllerContext context)
    : ctx_(std::move(context)),
      reporter_(windowObject, window, std::move(ask)),
      record_(ctx_.recordName),
      playerPump_(playerPipe_),
      jobPump_(jobPipe_),
      runner_(reporter_, jobPump_, ctx_.tempFolder),
      progress_(reporter_),
      job_{reporter_,        record_,          jobPump_,
           runner_,          progress_,        ctx_.programFolder,
           ctx_.tempFolder,  ctx_.displayName, ctx_.executableTitle,
           ctx_.productName, ctx_.makerName},
      driver_(job_) {
  // Handled on the job's thread, which drains the job's pipe while it waits for the tools.
  jobPump_.SetHandler(WM_TOOL_PROGRESS, [this](std::uint32_t kind, std::int64_t value) {
    progress_.OnToolProgress(kind, value);
  });
  driver_.SetJobEndedHandler([this](bool completed) {
    reporter_.Post([this, completed] {
      if (onJobEnded_) onJobEnded_(completed);
    });
  });
  // The player posts to its pipe; the event loop reads it as a window reads its message
  // queue.
  if (playerPipe_.IsOpen()) {
    pipeNotifier_ = std::make_unique<QSocketNotifier>(playerPipe_.ReadFd(), QSocketNotifier::Read);
    QObject::connect(pipeNotifier_.get(), &QSocketNotifier::activated, pipeNotifier_.get(),
                     [this] { playerPump_.DispatchPosted(); });
  }
}

JobController::~JobController() {
  if (!thread_.joinable()) return;
  // The window is going away: nobody is left to answer, and the job ends at its tools'
  // next look at the record.
  StopWithoutAsking();
  thread_.join();
}

void JobController::Start(const Job& job, std::function<void()> ended) {
  if (Busy()) return;
  ended_ = std::move(ended);
  record_.HoldCancel(false);
  reporter_.Listen();
  thread_ = std::thread([this, job] {
    driver_.Run(job);
    // After every report of the job, so the window has heard them all.
    reporter_.Post([this] { Finish(); });
  });
}

void JobController::Finish() {
  if (thread_.joinable()) thread_.join();
  std::function<void()> ended = std::move(ended_);
  ended_ = nullptr;
  if (ended) ended();
}

void JobController::Stop() {
  if (!Busy()) return;
  std::weak_ptr<JobController*> alive = self_;
  // The tools go on while the question waits; only an OK stops them.
  reporter_.Ask(kStopQuestionText, "Warning", MessageButtons::kOkCancel,
                [alive](MessageAnswer answer) {
                  const auto self = alive.lock();
                  if (!self || answer != MessageAnswer::kOk || !(*self)->Busy()) return;
                  (*self)->record_.RequestCancel();
                });
}

void JobController::Cancel() {
  if (Busy()) record_.RequestCancel();
}

void JobController::StopWithoutAsking() {
  record_.HoldCancel(true);
  record_.RequestCancel();
  reporter_.StopListening();
}

void JobController::SetJobEndedHandler(std::function<void(bool completed)> handler) {
  onJobEnded_ = std::move(handler);
}

}  // namespace quillet::ui
