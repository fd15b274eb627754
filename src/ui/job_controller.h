// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's split jobs: the job's status records, the message pipe that the tools and the
// player post to with its pump, the tool runner, the progress display and the job driver, and
// the notifier that lets the window's event loop read the pipe between jobs. The window
// starts and stops jobs here and hears about them through its JobReporter.
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

#include "engine/job.h"
#include "engine/job_context.h"
#include "engine/job_record.h"
#include "engine/job_reporter.h"
#include "engine/message_pump.h"
#include "engine/progress_display.h"
#include "engine/split_job.h"
#include "engine/tool_runner.h"

namespace quillet::ui {

struct JobControllerContext {
  std::string recordName;       // the status record's name; each tool run's name begins with it
  std::string programFolder;    // the tools live here; ends in '/'
  std::string tempFolder;       // ends in '/'
  std::string displayName;      // caption of the program's own boxes
  std::string executableTitle;  // caption of the plain application boxes
  std::string productName;
  std::string makerName;
};

class JobController {
 public:
  JobController(JobReporter& reporter, JobControllerContext context);
  ~JobController();
  JobController(const JobController&) = delete;
  JobController& operator=(const JobController&) = delete;

  // Runs one whole job; returns when it has ended and its outcome has been told.
  void Run(const Job& job);
  // Stop: asks, and on OK every running tool and every later run of the job cancels.
  void Stop();
  // Stop without the question: every running tool and every later run cancels.
  void StopWithoutAsking();
  // From the start of a job's work (its checks passed) to its end.
  bool Busy() const { return progress_.Busy(); }

  // Runs when a job has ended, before its outcome is shown; `completed` when it made all
  // its clips.
  void SetJobEndedHandler(std::function<void(bool completed)> handler);

  // The pipe's pump, which the player's messages go through as well.
  MessagePump& Pump() { return pump_; }
  const SplitJobDriver& Driver() const { return driver_; }

 private:
  JobControllerContext ctx_;
  // Built in this order and destroyed in reverse. The notifier goes first, so the event loop
  // never watches a descriptor that has been closed (and may be reused). The driver and the
  // job context it works with go before the parts they refer to. The runner, whose
  // destructor waits for a tool still running, goes before the pump and the pipe: that tool
  // can still post its last records into an open pipe instead of dying on a closed one. The
  // records go last, after everything that could still name them.
  JobRecord record_;
  MessagePipe pipe_;
  MessagePump pump_;
  ToolRunner runner_;
  ProgressDisplay progress_;
  JobContext job_;
  SplitJobDriver driver_;
  std::unique_ptr<QSocketNotifier> pipeNotifier_;
};

}  // namespace quillet::ui
