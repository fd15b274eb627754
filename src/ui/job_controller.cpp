// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/job_controller.h"

#include <QCoreApplication>

#include "protocol/posted_message.h"

namespace quillet::ui {

JobController::JobController(JobReporter& reporter, JobControllerContext context)
    : ctx_(std::move(context)),
      record_(ctx_.recordName),
      pump_([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }, pipe_),
      runner_(reporter, pump_, ctx_.tempFolder),
      progress_(reporter),
      job_{reporter,
           record_,
           pump_,
           runner_,
           progress_,
           ctx_.programFolder,
           ctx_.tempFolder,
           ctx_.displayName,
           ctx_.executableTitle,
           ctx_.productName,
           ctx_.makerName},
      driver_(job_) {
  pump_.SetHandler(WM_TOOL_PROGRESS, [this](std::uint32_t kind, std::int64_t value) {
    progress_.OnToolProgress(kind, value);
  });
  // Tools and the player post to the pipe; the event loop reads it as a window reads its
  // message queue.
  if (pipe_.IsOpen()) {
    pipeNotifier_ = std::make_unique<QSocketNotifier>(pipe_.ReadFd(), QSocketNotifier::Read);
    QObject::connect(pipeNotifier_.get(), &QSocketNotifier::activated, pipeNotifier_.get(),
                     [this] { pump_.DispatchPosted(); });
  }
}

JobController::~JobController() = default;

void JobController::Run(const Job& job) { driver_.Run(job); }

void JobController::Stop() { driver_.OnStopSplitting(); }

void JobController::StopWithoutAsking() { driver_.StopWithoutAsking(); }

void JobController::SetJobEndedHandler(std::function<void(bool completed)> handler) {
  driver_.SetJobEndedHandler(std::move(handler));
}

}  // namespace quillet::ui
