// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: open, split, stop, leave, help, homepage, About, Settings and
// the output folder, with the rule that keeps the user out while a job runs.
#include <QApplication>
#include <cstdio>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "core/paths.h"
#include "engine/job_builder.h"
#include "platform/ini_document.h"
#include "ui/about_box.h"
#include "ui/dialogs/file_dialog_ex.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/dialogs/shutdown_countdown_dialog.h"
#include "ui/help_viewer.h"
#include "ui/kit/control_id.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/message_box.h"
#include "ui/kit/open_dialog.h"
#include "ui/kit/url_opener.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"
#include "ui/qt_text.h"
#include "core/job_end_command.h"
#include "core/shutdown_command.h"

namespace quillet::ui {

inline constexpr char kStopTaskFirstText[] =
    QT_TRANSLATE_NOOP("quillet::ui::MainDlg", "Please stop the task at first. ");
inline constexpr char kNotWhileSplittingText[] =
    QT_TRANSLATE_NOOP("quillet::ui::MainDlg", "Splitting, don't allow this operation!");
inline constexpr char kHelpTopic[] = "help/Overview/Overview.htm";

void MainDlg::ConnectHandlers() {
  connect(m_btnOpen, &QPushButton::clicked, this, &MainDlg::OnOpen);
  connect(m_btnBrowseSource, &QPushButton::clicked, this, &MainDlg::OnOpen);
  connect(m_btnSplit, &QPushButton::clicked, this, &MainDlg::OnSplit);
  connect(FindControl<QPushButton>(this, control::kStopButton), &QPushButton::clicked, this,
          &MainDlg::OnStopSplitting);
  connect(m_btnExit, &QPushButton::clicked, this, &MainDlg::OnExit);
  connect(m_btnHelp, &QPushButton::clicked, this, &MainDlg::OnHelp);
  connect(m_btnHome, &QPushButton::clicked, this, &MainDlg::OnHome);
  connect(m_btnAbout, &QPushButton::clicked, this, &MainDlg::OnAbout);
  connect(m_btnSettings, &QPushButton::clicked, this, &MainDlg::OnSettings);
  connect(m_btnBrowseOutput, &QPushButton::clicked, this, &MainDlg::OnOutputFolder);
  // Return stores a typed folder; Split and the other commands store it anyway.
  connect(outputField_, &QLineEdit::returnPressed, this, [this] { SaveChoices(); });
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, &MainDlg::OnHelp);
}

void MainDlg::ConnectOutputPanel() {
  // The panel's switches store every choice the window shows first, so none is lost.
  connect(outputPanel_, &OutputSettingsPanel::choicesNeeded, this, [this] { SaveChoices(); });
  connect(outputPanel_, &OutputSettingsPanel::formatListFilled, this,
          [this] { state_.m_strOutputFolder = settings_.OutputFolder; });
  connect(outputPanel_, &OutputSettingsPanel::profileApplied, this, [this] {
    state_.m_strDiscLabel = settings_.DiscLabel;
    UpdateControlsFromMembers();
  });
  connect(outputPanel_, &OutputSettingsPanel::advancedSettingsChanged, this,
          &MainDlg::UpdateJobSummary);
}

bool MainDlg::RefuseWhileBusy(const char* text) {
  if (!jobs_.Busy()) return false;
  ShowOkBox(this, ToStd(tr(text)), ctx_.displayName);
  return true;
}

void MainDlg::OnOpen() {
  if (jobs_.Busy()) return;
  SaveChoices();
  CFileDialogEx dialog(tr("Open source file"), FromStd(ctx_.product.videoFileFilter),
                       settings_.AddFilesInitDir, this);
  // Several files chosen go into the queue.
  dialog.AllowSeveral();
  QPointer<MainDlg> self(this);
  dialog.Open([self](const std::vector<std::string>& paths) {
    if (paths.empty() || !self) return;
    self->settings_.AddFilesInitDir = FolderOfPath(paths.front());
    self->OpenFiles(paths);
  });
}

void MainDlg::OnSplit() {
  // A job must not start inside the wait for a video that is still opening.
  if (bridge_->IsWaiting()) return;
  // The choices are stored on every press, also while a job runs.
  SaveChoices();
  if (jobs_.Busy() || queueRun_.active) return;
  if (StartQueue()) return;
  jobs_.Start(WindowJob(), [this] { OnJobFinished(); });
}

Job MainDlg::WindowJob() {
  Job job = JobFromWindow(state_, settings_, profiles_);
  // The key frames the timeline shows spare the job listing them again.
  if (keyFrameSource_ == state_.m_strSourcePath) job.source.keyFrameTimes = keyFrameTimes_;
  job.cutTimes = timeline_->SplitPoints();
  job.segments = timeline_->Segments();
  job.joinSegments = timeline_->JoinSegments();
  return job;
}

void MainDlg::OnJobFinished() {
  emit jobFinished();
  // The session asked the program to end while the job ran: now it may.
  if (quittingForSession_) return QuitForSession();
  if (queueRun_.active) {
    OnQueuedFileEnded();
    if (queueRun_.active) return;
  }
  if (!filesAfterJob_.empty()) {
    const std::vector<std::string> paths = std::move(filesAfterJob_);
    filesAfterJob_.clear();
    OpenFilesFromOutside(paths);
  }
}

void MainDlg::OfferShutdown() {
  // Started at the job's end, before "Mission complete!" is shown: a user who is away must
  // not hold the shutdown by leaving that box open. Shown once the box is up, so it opens
  // over the box, where its Cancel can be seen and pressed.
  const AppSettings& settings = settings_;
  auto* countdown = new ShutdownCountdownDialog([&settings] { ShutDownComputer(settings); }, this);
  countdown->setAttribute(Qt::WA_DeleteOnClose);
  countdown->setWindowModality(Qt::ApplicationModal);
  QTimer::singleShot(0, countdown, [countdown] {
    countdown->show();
    countdown->raise();
    countdown->activateWindow();
  });
}

void MainDlg::TellJobEnded(bool completed) {
  // Before the box that waits for the user: the notice reaches one who is elsewhere.
  if (!isActiveWindow()) {
    const QString folder = FromStd(state_.m_strOutputFolder);
    const QString body = !completed       ? tr("The job ended before all its clips were made.")
                         : clipsMade_ == 1 ? tr("1 clip made in %1").arg(folder)
                                           : tr("%1 clips made in %2").arg(clipsMade_).arg(folder);
    notifier_->Notify(completed ? tr("Splitting finished") : tr("Splitting stopped"), body);
  }
  if (completed && !RunJobEndCommand(settings_)) {
    std::fprintf(stderr, "%s: the command to run after a job could not be started: %s\n",
                 ctx_.displayName.c_str(), settings_.JobEndCommand.c_str());
  }
}

void MainDlg::OnStopSplitting() {
  if (queueRun_.active) return OnStopQueue();
  jobs_.Stop();
}

void MainDlg::OnExit() {
  if (RefuseWhileBusy(kStopTaskFirstText)) return;
  // A load or close in progress is waiting for the player; leaving now would pull the
  // window out from under that wait.
  if (bridge_->IsWaiting()) return;
  // A note that the settings could not be saved is read before the window goes with it.
  QPointer<MainDlg> self(this);
  TellSettingsNotSaved(SaveChoices(false), [self] {
    // A leave for the session closes the note and the window by itself.
    if (!self || self->quittingForSession_) return;
    self->bridge_->ClosePlayer();
    self->done(QDialog::Rejected);
  });
}

void MainDlg::QuitForSession() {
  quittingForSession_ = true;
  // A box left open (a question, a refusal) would hold the job's end and the leave behind it.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal == this) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->done(QDialog::Rejected);
    } else {
      modal->close();
    }
    if (QApplication::activeModalWidget() == modal) break;
  }
  if (jobs_.Busy()) {
    // OnJobFinished comes back here once the job has ended.
    jobs_.StopWithoutAsking();
    return;
  }
  if (bridge_->IsWaiting()) {
    // A video still opening: leave once the player has answered.
    QTimer::singleShot(20, this, [this] { QuitForSession(); });
    return;
  }
  SaveChoices();
  bridge_->ClosePlayer();
  done(QDialog::Rejected);
}

void MainDlg::OnHelp() {
  ShowHelp((ctx_.dataFolder.empty() ? ctx_.programFolder : ctx_.dataFolder) + kHelpTopic);
}

void MainDlg::OnHome() {
  const std::string address = ctx_.product.homepageUrl;
  QPointer<MainDlg> self(this);
  const std::string caption = ctx_.displayName;
  const auto tell = [self, address, caption](const std::string& why) {
    ShowOkBox(self,
              ToStd(tr("Unable to open hyperlink:\n%1\n%2").arg(FromStd(why), FromStd(address))),
              caption, BoxIcon::kExclamation);
  };
  std::string reason;
  if (!OpenUrl(QUrl(FromStd(address)), &reason, tell)) tell(reason);
}

void MainDlg::OnAbout() { OpenDialog(new AboutBox(ctx_.product, this)); }

void MainDlg::OnSettings() {
  if (RefuseWhileBusy(kNotWhileSplittingText)) return;
  OpenDialog(new SettingsDialog(settings_, this));
}

void MainDlg::OnOutputFolder() {
  if (jobs_.Busy()) return;
  FolderPicker picker(tr("Choose Folder"), tr("Please choose an output folder:"),
                      FromStd(state_.m_strOutputFolder), this);
  QPointer<MainDlg> self(this);
  picker.Open([self](std::optional<std::string> picked) {
    if (picked && self) self->TakeOutputFolder(*picked);
  });
}

void MainDlg::TakeOutputFolder(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  state_.m_strOutputFolder = folder;
  settings_.OutputFolder = folder;
  outputField_->setText(FromStd(folder));
  std::string whyNot;
  platform::IniWriteText(SettingsPath(), kMainSection, "OutputFolder", folder, &whyNot);
  TellSettingsNotSaved(whyNot);
}

}  // namespace quillet::ui
