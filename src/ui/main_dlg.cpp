// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_dlg.h"

#include <unistd.h>

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include "core/format_text.h"
#include "engine/job_progress_text.h"
#include "protocol/decode_script.h"
#include "ui/engine_texts.h"
#include "ui/keyboard_buttons.h"
#include "ui/kit/control_id.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_library.h"
#include "ui/kit/local_path.h"
#include "ui/kit/message_box.h"
#include "ui/kit/url_opener.h"
#include "ui/kit/num_edit.h"
#include "ui/kit/num_spin_ctrl.h"
#include "ui/kit/program_resources.h"
#include "ui/main_window_ids.h"
#include "ui/qt_text.h"
#include "ui/video_area.h"

namespace quillet::ui {
MainDlg::MainDlg(MainDlgContext context, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ctx_(std::move(context)),
      settings_(ctx_.settings),
      profiles_(ctx_.profiles),
      jobs_(
          *this, *this,
          [this](const std::string& text, const std::string& caption, MessageButtons buttons,
                 std::function<void(MessageAnswer)> answered) {
            OpenMessage(text, caption, buttons, std::move(answered));
          },
          JobControllerContext{ctx_.sharedMemoryName, ctx_.programFolder, ctx_.tempFolder,
                               ctx_.displayName, DefaultCaption(), ctx_.product.productName,
                               ctx_.product.makerName}) {
  state_.m_strScriptPath = DecodeScriptPath(ctx_.tempFolder);

  bridge_ = std::make_unique<PlayerBridge>(PlayerContext{*this, jobs_.Pump(), playerReady_, state_,
                                                         settings_, m_bSeeking, ctx_.programFolder,
                                                         ctx_.tempFolder, ctx_.displayName});
  notifier_ = ctx_.notifier ? ctx_.notifier
                            : std::shared_ptr<JobEndNotifier>(
                                  DesktopNotifier(FromStd(ctx_.product.productName)));
  jobs_.SetJobEndedHandler([this](bool completed) {
    // A queue tells of its end once, after its last file.
    if (quittingForSession_ || queueRun_.active) return;
    TellJobEnded(completed);
    if (completed && settings_.ShutdownWhenDone != 0) OfferShutdown();
  });

  setFont(QFont("Arial", 9));
  setWindowIcon(ProgramIcon(kAppIconId));
  const bool temo = ctx_.product.makerName.rfind("Temo", 0) == 0;
  m_hIconLib = IconLibrary::Open(ctx_.programFolder + (temo ? "TemoIcons.so" : "PirexIcons.so"));
  setWindowTitle(FromStd(ctx_.product.productName));
  setAcceptDrops(true);

  CreateControls();
  SetUpButtons();
  SetUpTimelineScale();
  ConnectHandlers();
  CreateShortcuts();
  LetFocusedButtonsTakeTheirKeys(this);
  InitialiseFromSettings();
  ConnectJobSummary();
  ConnectQueue();
  connect(videoArea_, &VideoArea::pictureMoved, this, &MainDlg::PlacePlayer);
  connect(videoArea_, &VideoArea::doubleClicked, this, &MainDlg::ToggleFullScreen);
  // The keys of the video work from the start.
  timeline_->setFocus();
  // Size, place and the maximised state as the user left them.
  if (!settings_.WindowGeometry.empty()) {
    restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(settings_.WindowGeometry)));
  }
  RestoreLastSegments();
}

void MainDlg::RestoreLastSegments() {
  if (settings_.LastSegments.empty()) return;
  const std::string source =
      QByteArray::fromBase64(QByteArray::fromStdString(settings_.LastSegmentsSource)).toStdString();
  const std::string list =
      QByteArray::fromBase64(QByteArray::fromStdString(settings_.LastSegments)).toStdString();
  std::vector<Segment> segments;
  std::string error;
  // Checked against the video's length once it opens; a list that cannot be read is none.
  constexpr double kAnyLength = 1e9;
  if (source.empty() || !ReadCutList(list, kAnyLength, segments, error)) return;
  timeline_->KeepSegmentsFor(source, std::move(segments));
}

void MainDlg::KeepLastSegments() {
  const std::string& source = state_.m_strSourcePath;
  if (source.empty()) return;
  const std::vector<Segment>& segments = timeline_->Segments();
  if (segments.empty() && settings_.LastSegments.empty()) return;
  settings_.LastSegmentsSource = QByteArray::fromStdString(source).toBase64().toStdString();
  settings_.LastSegments =
      segments.empty()
          ? std::string()
          : QByteArray::fromStdString(WriteCutList(segments, CutListFormat::kCsv))
                .toBase64()
                .toStdString();
}

MainDlg::~MainDlg() {
  closing_->store(true);
  // The last word on the user's choices, also when the window goes without Exit.
  SaveChoices(false);
}

std::string MainDlg::SettingsPath() const {
  return (ctx_.settingsFolder.empty() ? ctx_.programFolder : ctx_.settingsFolder) +
         kSettingsFileName;
}

void MainDlg::InitialiseFromSettings() {
  state_.m_split = settings_.split;
  m_spinClips->SetPos(state_.m_split.clips);
  m_spinSeconds->SetPos(state_.m_split.seconds);
  m_spinMB->SetPos(state_.m_split.megabytes);
  outputPanel_->FillFormatList();
  UpdateControlsFromMembers();
}

// --- Data exchange ---------------------------------------------------------------------------

void MainDlg::UpdateControlsFromMembers() {
  sourceField_->setText(FromStd(state_.m_strSourcePath));
  outputField_->setText(FromStd(state_.m_strOutputFolder));
  outputPanel_->DiscLabelField()->setText(FromStd(state_.m_strDiscLabel));
  for (int i = 0; i < 4; ++i) modeButtons_[i]->setChecked(i == state_.m_split.mode);
}

SplitChoices MainDlg::SplitShown() const {
  SplitChoices split = state_.m_split;
  for (int i = 0; i < 4; ++i) {
    if (modeButtons_[i]->isChecked()) split.mode = i;
  }
  split.clips = m_editClips->Value();
  split.seconds = m_editSeconds->Value();
  split.megabytes = m_editMB->Value();
  return split;
}

WindowChoices MainDlg::ReadControls() {
  // Paths are bytes that the fields only show: a name that is not UTF-8 would not survive
  // the way back, so a field is read only when something other than the member set it.
  if (sourceField_->text() != FromStd(state_.m_strSourcePath)) {
    state_.m_strSourcePath = PathOnDisk(sourceField_->text());
  }
  if (outputField_->text() != FromStd(state_.m_strOutputFolder)) {
    // Typed or pasted: a folder's name ends in '/', as the picker gives it.
    std::string typed = PathOnDisk(outputField_->text().trimmed());
    if (!typed.empty() && typed.back() != '/') typed += '/';
    state_.m_strOutputFolder = typed;
    outputField_->setText(FromStd(typed));
  }
  state_.m_strDiscLabel = outputPanel_->DiscLabelField()->text().toStdString();
  state_.m_split = SplitShown();

  WindowChoices choices;
  choices.outputFolder = state_.m_strOutputFolder;
  choices.discLabel = state_.m_strDiscLabel;
  choices.split = state_.m_split;
  outputPanel_->ReadChoices(choices);
  return choices;
}

std::string MainDlg::SaveChoices(bool mayTell) {
  // Full screen is a passing view: the size and place before it are the ones to keep.
  if (!isFullScreen() && isVisible()) {
    settings_.WindowGeometry = saveGeometry().toBase64().toStdString();
  }
  KeepLastSegments();
  std::string whyNot;
  SaveWindowChoices(ReadControls(), settings_, profiles_, SettingsPath(), &whyNot);
  if (mayTell) TellSettingsNotSaved(whyNot);
  return whyNot;
}

void MainDlg::TellSettingsNotSaved(const std::string& whyNot, std::function<void()> then) {
  if (whyNot.empty() || toldSettingsNotSaved_) {
    if (then) then();
    return;
  }
  toldSettingsNotSaved_ = true;
  OpenMessageBox({this,
                  ToStd(tr("Your settings are not saved: %1.\n%2\n\nThe choices you make are "
                           "kept until the program ends.")
                            .arg(FromStd(whyNot), FromStd(SettingsPath()))),
                  ctx_.displayName, BoxButtons::kOk, BoxIcon::kExclamation},
                 [then = std::move(then)](BoxAnswer) {
                   if (then) then();
                 });
}

// --- The engine's window interface ---------------------------------------------------------

MessageAnswer MainDlg::ShowMessage(const std::string& text, const std::string& caption,
                                   MessageButtons buttons) {
  const MessageAnswer unanswered =
      buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel;
  if (quittingForSession_) {
    // Nobody is there to answer: said on standard error, and every question is declined.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return unanswered;
  }
  // The player's notes come here, the jobs' questions through OpenMessage. Nothing may wait
  // here for a click, so the box is opened and a question asked this way counts as declined.
  OpenMessageBox(
      {this, EngineText(text), caption,
       buttons == MessageButtons::kOk ? BoxButtons::kOk : BoxButtons::kOkCancel, BoxIcon::kNone},
      {});
  return unanswered;
}

MessageBoxRequest MainDlg::JobCompleteBox(const std::string& caption) const {
  const int clips = clipsMade_;
  const std::string told =
      EngineText(kJobCompleteText) +
      ToStd((clips == 1 ? tr("\n%1 clip was made in %2\n") : tr("\n%1 clips were made in %2\n"))
                .arg(clips)
                .arg(FromStd(state_.m_strOutputFolder)));
  return {const_cast<MainDlg*>(this), told, caption, BoxButtons::kOkOpenFolder,
          BoxIcon::kInformation};
}

void MainDlg::OpenMessage(const std::string& text, const std::string& caption,
                          MessageButtons buttons, std::function<void(MessageAnswer)> answered) {
  if (quittingForSession_) {
    // Nobody is there to answer: said on standard error, and every question is declined.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    answered(buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel);
    return;
  }
  // A queue's files tell their outcome in their rows and in one summary at the end; only
  // questions are asked.
  if (queueRun_.active && buttons == MessageButtons::kOk) {
    queueRun_.lastMessage = EngineText(text);
    answered(MessageAnswer::kOk);
    return;
  }
  // The end of a job also says what it made and where, and leads there.
  if (text == kJobCompleteText && buttons == MessageButtons::kOk) {
    QPointer<MainDlg> self(this);
    const std::string folder = state_.m_strOutputFolder;
    const std::string ownCaption = ctx_.displayName;
    OpenMessageBox(JobCompleteBox(caption),
                   [self, folder, ownCaption, answered = std::move(answered)](BoxAnswer answer) {
                     if (answer == BoxAnswer::kOpenFolder && self) {
                       const auto tell = [self, folder, ownCaption](const std::string& why) {
                         ShowOkBox(self,
                                   ToStd(tr("The folder cannot be shown: %1\nThe clips are in %2")
                                             .arg(FromStd(why), FromStd(folder))),
                                   ownCaption, BoxIcon::kExclamation);
                       };
                       std::string reason;
                       if (!OpenUrl(QUrl::fromLocalFile(FromStd(folder)), &reason, tell))
                         tell(reason);
                     }
                     answered(MessageAnswer::kOk);
                   });
    return;
  }
  OpenMessageBox(
      {this, EngineText(text), caption,
       buttons == MessageButtons::kOk ? BoxButtons::kOk : BoxButtons::kOkCancel, BoxIcon::kNone},
      [answered = std::move(answered)](BoxAnswer answer) {
        answered(answer == BoxAnswer::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel);
      });
}

namespace {

// Controls that would change a running job; locked while busy, in this order.
constexpr int kLockedWhileBusy[] = {
    control::kOutputFormatList, control::kModeOneBlock,   control::kModeClips,
    control::kModeSeconds,      control::kModeMegabytes,  control::kClipsField,
    control::kSecondsField,     control::kMegabytesField, control::kClipsUnit,
    control::kSecondsUnit,      control::kMegabytesUnit,  control::kAudioQualityList,
    control::kAspectList,       control::kLetterBoxCheck, control::kFrameRateList,
    control::kVideoSizeList,    control::kVideoQualityList, control::kTvTypeList,
    control::kDiscLabelField,   control::kAdvancedButton,
};

}  // namespace

// Stop moves opposite to the rest: it is enabled exactly while the listed controls are not. The
// arrows of the number fields are not in the list because EnableControl takes them along.
void MainDlg::LockJobControls(bool busy) {
  EnableControl(control::kStopButton, busy);
  for (int id : kLockedWhileBusy) EnableControl(id, !busy);
}

void MainDlg::ClipMade(const ClipReport&) { ++clipsMade_; }

void MainDlg::JobStarted(int) {
  // Reset at the start and not in JobEnded, so the count outlives the job for the completion
  // message.
  clipsMade_ = 0;
  // The window asks its job controller; the player reads the shared state.
  state_.m_bBusy = 1;
  timeline_->SetLocked(true);
  m_progress->setRange(0, kProgressRange);
  m_progress->setValue(0);
  LockJobControls(true);
}

void MainDlg::JobEnded() {
  state_.m_bBusy = 0;
  timeline_->SetLocked(false);
  m_progress->setValue(0);
  SetControlText(control::kPhaseLabel, "");
  SetControlText(control::kTimeLabel, "");
  LockJobControls(false);
}

void MainDlg::ShowProgress(const JobProgress& progress) {
  // The window speaks of the whole job: which clip of how many, one bar for all of it, and
  // about how long it still needs.
  const int mode = queueRun_.active ? queueRun_.split.mode : state_.m_split.mode;
  const bool countKnown = mode != kSplitEveryMegabytes;
  const JobProgressWords words = ProgressWords();
  SetControlText(control::kPhaseLabel, JobStepText(progress, countKnown, words, EngineText));
  m_progress->setValue(progress.jobPosition);
  SetControlText(control::kTimeLabel, JobTimeText(progress, words));
}

void MainDlg::ShowPhase(const std::string& text) {
  SetControlText(control::kPhaseLabel, EngineText(text));
}

// Finds the widget by id and sets its text according to its type: label, line edit or button. An
// id without a widget, or with another type, changes no text.
void MainDlg::SetControlText(int controlId, const std::string& text) {
  // The range text comes with marks the player set, and the source with a load: the
  // timeline and the job's summary follow.
  if (controlId == control::kRangeLabel || controlId == control::kSourceField) {
    // UpdateJobSummary takes the source and marks from state_, not from the widget, so the caller
    // must have updated state_ first; the text itself may follow later.
    ShowVideoOnTimeline();
    UpdateJobSummary();
  }
  QWidget* widget = FindControl(this, controlId);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(FromStd(text));
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    // If this text differs from the path in state_, the next ReadControls takes the source or
    // output field's text as the new path.
    field->setText(FromStd(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(FromStd(text));
  }
}

void MainDlg::EnableControl(int controlId, bool enabled) {
  if (QWidget* widget = FindControl(this, controlId)) widget->setEnabled(enabled);
  // A number field's arrows follow their field.
  if (auto* edit = FindControl<CNumEdit>(this, controlId)) {
    // For the clips field, this finds the arrows whose Buddy is that field and gives them the same
    // state; an id that is not a number field skips the loop.
    for (CNumSpinCtrl* spin : {m_spinClips, m_spinSeconds, m_spinMB}) {
      if (spin->Buddy() == edit) spin->setEnabled(enabled);
    }
  }
}

void MainDlg::StopPlayback() { bridge_->StopPlayback(); }

// _exit ends the process at once, without destructors or exit handlers, so the save in ~MainDlg
// does not happen on this path.
void MainDlg::EndProcess(int exitCode) { ::_exit(exitCode); }

// --- The player bridge's window interface ------------------------------------------------

std::string MainDlg::WindowTitle() const { return windowTitle().toStdString(); }

void MainDlg::ShowControl(int controlId, bool shown) {
  if (QWidget* widget = FindControl(this, controlId)) widget->setVisible(shown);
}

void MainDlg::SetTimelinePosition(int position) { timeline_->SetThumb(position); }

void MainDlg::SetTimelineSelection(int start, int end) { timeline_->SetSelection(start, end); }

void MainDlg::SetUpTimelineScale() {
  timeline_->SetUpScale();
  ShowVideoOnTimeline();
  RefreshKeyFrameTicks();
}

// --- Window events ---------------------------------------------------------------------------

void MainDlg::LoadVideo(const std::string& path) { bridge_->LoadVideo(path); }

void MainDlg::closeEvent(QCloseEvent* event) {
  // Leaving goes through Exit's rules; Exit ends the dialog itself when it may. Closed while
  // a job runs, the window stops it as a session's end does and leaves once it has ended.
  event->ignore();
  if (jobs_.Busy()) return QuitForSession();
  OnExit();
}

void MainDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainDlg::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  if (jobs_.Busy()) return;
  SaveChoices();
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Files only: an address of the web or of another machine is not opened.
    if (!url.isLocalFile()) return;
    paths.push_back(LocalFileBytes(url));
  }
  OpenFiles(paths);
}

void MainDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  bridge_->OnWindowMoved();
}

void MainDlg::VideoOpened() {
  ShowVideoOnTimeline();
  outputPanel_->MatchDiscAspectToSource();
  FollowOpenedFile();
}

void MainDlg::FrameShown(int position, double seconds) { timeline_->ShowFrame(position, seconds); }

void MainDlg::PlacePlayer() {
  // The player's picture covers the video area, wherever the layout has put it; the player
  // keeps the picture's shape inside it.
  const QRect area(videoArea_->mapTo(this, QPoint(0, 0)), videoArea_->size());
  // The corner is relative to this window, not to the video area's parent: an area at (10, 20) in
  // a column at (5, 30) gives (15, 50).
  bridge_->SetVideoArea(area.x(), area.y(), area.width(), area.height());
}

void MainDlg::OpenFromOutside(const std::string& path) { OpenFilesFromOutside({path}); }

void MainDlg::OpenFilesFromOutside(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (jobs_.Busy() || queueRun_.active) {
    // Opened once the job has ended: a new video now would pull the source from under it.
    // One file handed over replaces the one before it, as the last word; several wait.
    if (paths.size() == 1) filesAfterJob_.clear();
    filesAfterJob_.insert(filesAfterJob_.end(), paths.begin(), paths.end());
    return;
  }
  // While another video opens, the player takes this one next.
  if (!bridge_->IsWaiting()) SaveChoices();
  OpenFiles(paths);
}

void MainDlg::ToggleFullScreen() {
  const bool full = !isFullScreen();
  for (QWidget* part : {toolbar_, rightColumn_, static_cast<QWidget*>(progressGroup_)}) {
    part->setVisible(!full);
  }
  // Delayed to the next turn of the event loop, because the layout has not yet settled after the
  // parts were hidden or shown.
  QTimer::singleShot(0, this, &MainDlg::PlacePlayer);
  if (full) {
    // Read before showFullScreen changes the window state, so that leaving can restore a maximized
    // window as maximized.
    maximizedBeforeFullScreen_ = isMaximized();
    showFullScreen();
  } else if (maximizedBeforeFullScreen_) {
    showMaximized();
  } else {
    showNormal();
  }
}

void MainDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const QRect area(videoArea_->mapTo(this, QPoint(0, 0)), videoArea_->size());
  if (event->button() == Qt::LeftButton && area.contains(event->position().toPoint())) {
    ToggleFullScreen();
    return;
  }
  QDialog::mouseDoubleClickEvent(event);
}

void MainDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const bool compact = height() < DluY(kWindowHeightDlu);
  if (compact != compact_) UseCompactSpacing(compact);
  PlacePlayer();
}

void MainDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Leaving full screen by the window manager brings the rest of the window back.
  if (event->type() == QEvent::WindowStateChange && !isFullScreen() && !toolbar_->isVisible()) {
    // The toolbar stands for all three parts in the test above. ToggleFullScreen shows them before
    // it leaves full screen, so this loop is for the exits that bypass it.
    for (QWidget* part : {toolbar_, rightColumn_, static_cast<QWidget*>(progressGroup_)}) {
      part->show();
    }
  }
}

}  // namespace quillet::ui
