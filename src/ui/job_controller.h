// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's split jobs, each on a thread of its own: the job's status records, its own
// message pipe that its tools post to (drained by the job's thread), the tool runner, the
// progress display and the job driver, all talking to the window through a queued reporter.
// The player's pipe stays with the window's event loop. The window starts and stops jobs
// here, on its own thread, and hears about them through its JobReporter.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/job.h"
#include "engine/job_context.h"
#include "engine/job_record.h"
#include "engine/job_reporter.h"
#include "engine/message_pump.h"
#include "engine/progress_display.h"
#include "engine/split_job.h"
#include "engine/tool_runner.h"
#include "ui/queued_job_reporter.h"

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
  // `window` hears of the jobs on the thread of `windowObject`, and answers their questions
  // through `ask` there.
  JobController(QObject& windowObject, JobReporter& window, QueuedJobReporter::Asker ask,
                JobControllerContext context);
  // A job still running is stopped without a question, and its thread joined.
  ~JobController();
  JobController(const JobController&) = delete;
  JobController& operator=(const JobController&) = delete;

  // Starts one whole job on its own thread and returns at once; `ended` runs on the
  // window's thread once the job has ended, its outcome told and its thread joined.
  void Start(const Job& job, std::function<void()> ended);
  // Stop: asks without waiting, and on OK every running tool and every later run cancels.
  void Stop();
  // Stop of this job alone, already asked by the window: every running tool and every later
  // run of it cancels; its reports still come, and the next Start runs as usual.
  void Cancel();
  // Stop without the question: every running tool and every later run cancels, and the
  // job's later questions are declined.
  void StopWithoutAsking();
  // From Start to the end's arrival on the window's thread.
  bool Busy() const { return thread_.joinable(); }

  // Runs on the window's thread when a job has ended, before its outcome is shown;
  // `completed` when it made all its clips.
  void SetJobEndedHandler(std::function<void(bool completed)> handler);

  // The player's pipe and pump, read by the window's event loop.
  MessagePump& Pump() { return playerPump_; }
  // What the last job left; read only while no job runs.
  const SplitJobDriver& Driver() const { return driver_; }

 private:
  void Finish();

  JobControllerContext ctx_;
  QueuedJobReporter reporter_;
  // Built in this order and destroyed in reverse. The notifier goes first, so the event loop
  // never watches a descriptor that has been closed (and may be reused). The driver and the
  // job context it works with go before the parts they refer to. The runner, whose
  // destructor waits for a tool still running, goes before the pump and the pipe: that tool
  // can still post its last records into an open pipe instead of dying on a closed one. The
  // records go last, after everything that could still name them.
  JobRecord record_;
  MessagePipe playerPipe_;
  MessagePump playerPump_;
  MessagePipe jobPipe_;
  MessagePump jobPump_;
  ToolRunner runner_;
  ProgressDisplay progress_;
  JobContext job_;
  SplitJobDriver driver_;
  std::unique_ptr<QSocketNotifier> pipeNotifier_;
  std::function<void(bool)> onJobEnded_;
  std::function<void()> ended_;  // the running job's
  // Lets a Stop question answered after the controller has gone do nothing.
  std::shared_ptr<JobController*> self_ = std::make_shared<JobController*>(this);
  std::thread thread_;  // the running job; joined, never detached
};

}  // namespace quillet::ui
