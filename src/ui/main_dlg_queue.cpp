// SPDX-License-Identifier: GPL-3.0-or-later
// The window's queue of files: several files opened at once, or the open one added with its
// marks, segments and output choices. Split runs the rows one job after the other through
// the same job controller, each file's outcome told in its row and all of them in one
// summary at the end.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "core/job_end_command.h"
#include "ui/kit/message_box.h"
#include "ui/main_dlg.h"
#include "ui/queue_list.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

QString FileName(const std::string& path) { return QFileInfo(FromStd(path)).fileName(); }

// A reason fit for a row and a summary line: the engine's texts come framed in blank lines.
std::string OneLine(const std::string& text) { return ToStd(FromStd(text).simplified()); }

// The reading's last word on a file it cannot read, without the file's name ffprobe begins with
// (the row names the file).
std::string ProbeReason(const std::string& error, const std::string& path) {
  const QStringList lines = FromStd(error).split('\n', Qt::SkipEmptyParts);
  QString last = lines.isEmpty() ? QString() : lines.back().trimmed();
  const QString named = FromStd(path) + ": ";
  if (last.startsWith(named)) last = last.mid(named.size());
  return ToStd(last.simplified());
}

}  // namespace

void MainDlg::ConnectQueue() {
  connect(queue_, &QueueList::rowChosen, this, &MainDlg::OpenQueuedFile);
  connect(queue_, &QueueList::rowsChanged, this, [this] {
    if (queue_->IndexOf(followedRow_) < 0) followedRow_ = 0;
  });
  connect(timeline_, &TimelinePanel::addToQueueClicked, this, &MainDlg::AddOpenFileToQueue);
  connect(timeline_, &TimelinePanel::marksChanged, this, &MainDlg::UpdateFollowedRow);
  connect(timeline_, &TimelinePanel::segmentsChanged, this, &MainDlg::UpdateFollowedRow);
}

void MainDlg::OpenFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() == 1) return LoadVideo(paths.front());
  const int first = queue_->Count();
  for (const std::string& path : paths) QueueUnopenedFile(path);
  // The first opens as one file does, and its row takes what the user marks in it.
  followedRow_ = queue_->At(first).id;
  applyRowOnOpen_ = false;
  queue_->Select(first);
  LoadVideo(paths.front());
}

void MainDlg::QueueUnopenedFile(const std::string& path) {
  QueuedFile file;
  file.id = ++lastQueueId_;
  file.job = WholeFileJob(WindowJob(), path, {});
  file.state = QueueState::kReading;
  queue_->Add(file);
  QPointer<MainDlg> self(this);
  std::shared_ptr<std::atomic<bool>> closing = closing_;
  const int id = file.id;
  std::thread([self, closing, id, path] {
    media::MediaFacts facts;
    std::string error;
    // The reading's own time limit keeps a file that never answers from holding its row.
    bool read = media::ProbeMedia(path, media::kProbeBasic, facts, error,
                                   [closing] { return closing->load(); });
    if (read && !facts.hasVideo && !facts.hasAudio) read = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, id, read, facts = std::move(facts), error = ProbeReason(error, path)] {
          if (self != nullptr) self->QueuedFileRead(id, read, facts, error);
        },
        Qt::QueuedConnection);
  }).detach();
}

void MainDlg::QueuedFileRead(int id, bool read, const media::MediaFacts& facts,
                             const std::string& error) {
  const int index = queue_->IndexOf(id);
  // Gone, or opened in the player meanwhile, which knows its facts better.
  if (index < 0 || queue_->At(index).state != QueueState::kReading) return;
  QueuedFile file = queue_->At(index);
  if (read) {
    file.job = WholeFileJob(file.job, file.job.sourcePath, SourceFactsFrom(facts));
    file.state = QueueState::kWaiting;
  } else {
    file.state = QueueState::kUnreadable;
    file.reason = error.empty() ? ToStd(tr("it holds neither pictures nor sound")) : error;
  }
  queue_->Update(index, file);
  // A queue that waited for this file goes on.
  if (queueRun_.active && queueRun_.next == index && !jobs_.Busy()) RunNextInQueue();
}

void MainDlg::AddOpenFileToQueue() {
  if (jobs_.Busy() || queueRun_.active || bridge_->IsWaiting()) return;
  if (state_.m_strSourcePath.empty() || !(state_.m_dDuration > 0)) return;
  SaveChoices();
  QueuedFile file;
  file.id = ++lastQueueId_;
  file.job = WindowJob();
  queue_->Add(file);
  // The row keeps what it was given: marks moved next are for the next row.
  followedRow_ = 0;
  queue_->Select(-1);
}

void MainDlg::OpenQueuedFile(int index) {
  if (jobs_.Busy() || queueRun_.active || index < 0 || index >= queue_->Count()) return;
  const QueuedFile& file = queue_->At(index);
  if (file.state == QueueState::kUnreadable) {
    followedRow_ = 0;
    return;
  }
  followedRow_ = file.id;
  if (file.job.sourcePath == state_.m_strSourcePath && !bridge_->IsWaiting() &&
      state_.m_dDuration > 0) {
    return ApplyQueuedFile();
  }
  applyRowOnOpen_ = true;
  if (!bridge_->IsWaiting()) SaveChoices();
  LoadVideo(file.job.sourcePath);
}

void MainDlg::FollowOpenedFile() {
  const int index = queue_->IndexOf(followedRow_);
  if (index < 0) return;
  if (queue_->At(index).job.sourcePath != state_.m_strSourcePath) {
    // Another file opened (Open, a drop): the row keeps what it had.
    followedRow_ = 0;
    applyRowOnOpen_ = false;
    queue_->Select(-1);
    return;
  }
  if (applyRowOnOpen_) {
    applyRowOnOpen_ = false;
    return ApplyQueuedFile();
  }
  UpdateFollowedRow();
}

void MainDlg::ApplyQueuedFile() {
  const int index = queue_->IndexOf(followedRow_);
  if (index < 0) return;
  const Job& job = queue_->At(index).job;
  applyingRow_ = true;
  timeline_->SetSegments(job.segments, job.joinSegments);
  // A file queued before its length was known stands for the whole of it.
  const double end = job.markEnd > job.markStart ? job.markEnd : state_.m_dDuration;
  timeline_->SetMarks({job.markStart, std::min(end, state_.m_dDuration)});
  applyingRow_ = false;
  UpdateFollowedRow();
}

void MainDlg::UpdateFollowedRow() {
  if (applyingRow_ || queueRun_.active || jobs_.Busy() || bridge_->IsWaiting()) return;
  const int index = queue_->IndexOf(followedRow_);
  if (index < 0) return;
  QueuedFile file = queue_->At(index);
  if (file.job.sourcePath != state_.m_strSourcePath || !(state_.m_dDuration > 0)) return;
  // The range and the segments follow the window; the output choices stay the row's own.
  const Job shown = WindowJob();
  file.job.source = shown.source;
  file.job.markStart = shown.markStart;
  file.job.markEnd = shown.markEnd;
  file.job.cutTimes = shown.cutTimes;
  file.job.segments = shown.segments;
  file.job.joinSegments = shown.joinSegments;
  // The player opened it: it can be read.
  if (file.state == QueueState::kReading || file.state == QueueState::kUnreadable) {
    file.state = QueueState::kWaiting;
    file.reason.clear();
  }
  queue_->Update(index, file);
}

bool MainDlg::StartQueue() {
  UpdateFollowedRow();
  queue_->RemoveDone();
  if (queue_->Count() == 0) return false;
  for (int i = 0; i < queue_->Count(); ++i) {
    QueuedFile file = queue_->At(i);
    if (file.state == QueueState::kFailed || file.state == QueueState::kStopped) {
      file.state = QueueState::kWaiting;
      file.reason.clear();
      queue_->Update(i, file);
    }
  }
  queueRun_ = QueueRun{};
  queueRun_.active = true;
  queueRun_.total = queue_->Count();
  queue_->SetLocked(true);
  RunNextInQueue();
  return true;
}

void MainDlg::RunNextInQueue() {
  while (queueRun_.next < queue_->Count()) {
    const int index = queueRun_.next;
    QueuedFile file = queue_->At(index);
    const QString name = FileName(file.job.sourcePath);
    if (file.state == QueueState::kReading) {
      // Its facts are on their way; QueuedFileRead goes on from here.
      queue_->SetProgressText(
          tr("File %1 of %2: reading %3").arg(index + 1).arg(queueRun_.total).arg(name));
      return;
    }
    if (file.state == QueueState::kUnreadable) {
      ++queueRun_.failed;
      queueRun_.notDone.push_back(ToStd(name) + ": " + file.reason);
      ++queueRun_.next;
      continue;
    }
    if (file.state != QueueState::kWaiting) {
      ++queueRun_.next;
      continue;
    }
    file.state = QueueState::kRunning;
    queue_->Update(index, file);
    queue_->SetProgressText(tr("File %1 of %2: %3").arg(index + 1).arg(queueRun_.total).arg(name));
    queueRun_.runningId = file.id;
    queueRun_.split = file.job.split;
    queueRun_.fileStopped = false;
    queueRun_.lastMessage.clear();
    jobs_.Start(file.job, [this] { OnJobFinished(); });
    return;
  }
  EndQueue();
}

void MainDlg::OnQueuedFileEnded() {
  const int index = queueRun_.next;
  if (index < queue_->Count()) {
    QueuedFile file = queue_->At(index);
    if (jobs_.Driver().LastJobCompleted()) {
      file.state = QueueState::kDone;
      ++queueRun_.done;
    } else if (queueRun_.fileStopped) {
      file.state = QueueState::kStopped;
      file.reason = ToStd(tr("stopped"));
      ++queueRun_.stopped;
    } else {
      file.state = QueueState::kFailed;
      file.reason = queueRun_.lastMessage.empty()
                        ? ToStd(tr("the job ended before all its clips were made"))
                        : OneLine(queueRun_.lastMessage);
      ++queueRun_.failed;
    }
    if (file.state != QueueState::kDone) {
      queueRun_.notDone.push_back(ToStd(FileName(file.job.sourcePath)) + ": " + file.reason);
    }
    queue_->Update(index, file);
  }
  ++queueRun_.next;
  if (queueRun_.stopAll) return EndQueue();
  RunNextInQueue();
}

void MainDlg::EndQueue() {
  const QueueRun run = queueRun_;
  queueRun_.active = false;
  queue_->SetLocked(false);
  queue_->SetProgressText({});
  QString summary =
      run.total == 1
          ? tr("1 file: %1 done, %2 failed").arg(run.done).arg(run.failed)
          : tr("%1 files: %2 done, %3 failed").arg(run.total).arg(run.done).arg(run.failed);
  if (run.stopped > 0) summary += tr(", %1 stopped").arg(run.stopped);
  const QString headline = summary;
  for (const std::string& line : run.notDone) summary += "\n" + FromStd(line);
  const int notReached = run.total - run.done - run.failed - run.stopped;
  if (run.stopAll && notReached > 0) {
    summary += "\n\n" + tr("The queue was stopped; the files not reached wait in it.");
  }
  const bool allDone = run.done == run.total;
  // Before the box that waits for the user: the notice reaches one who is elsewhere.
  if (!isActiveWindow()) notifier_->Notify(tr("Queue finished"), headline);
  if (allDone && !RunJobEndCommand(settings_)) {
    std::fprintf(stderr, "%s: the command to run after a job could not be started: %s\n",
                 ctx_.displayName.c_str(), settings_.JobEndCommand.c_str());
  }
  if (allDone && settings_.ShutdownWhenDone != 0) OfferShutdown();
  OpenMessageBox({this, ToStd(summary), ctx_.displayName, BoxButtons::kOk,
                  allDone ? BoxIcon::kInformation : BoxIcon::kExclamation},
                 nullptr);
  emit queueFinished();
}

void MainDlg::OnStopQueue() {
  if (!jobs_.Busy()) {
    // Waiting for a file's facts: nothing runs that a file stop could end.
    queueRun_.stopAll = true;
    return EndQueue();
  }
  QPointer<MainDlg> self(this);
  const int running = queueRun_.runningId;
  // Not modal to the application: the job goes on while the question waits.
  OpenMessageBox({this, ToStd(tr("Stop the file being split, or the whole queue?")),
                  ctx_.displayName, BoxButtons::kStopFileQueueCancel, BoxIcon::kQuestion},
                 [self, running](BoxAnswer answer) {
                   if (self == nullptr || !self->queueRun_.active || !self->jobs_.Busy() ||
                       self->queueRun_.runningId != running) {
                     return;
                   }
                   if (answer != BoxAnswer::kStopFile && answer != BoxAnswer::kStopQueue) return;
                   self->queueRun_.fileStopped = true;
                   self->queueRun_.stopAll = answer == BoxAnswer::kStopQueue;
                   self->jobs_.Cancel();
                 });
}

}  // namespace quillet::ui
