// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard control of the video and the marks, and the player's side of the timeline part:
// seeking where it asks, the drag of its thumb and its player buttons.
#include <QKeySequence>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "core/time_text.h"
#include "ui/kit/control_id.h"
#include "ui/kit/open_dialog.h"
#include "ui/main_dlg.h"
#include "ui/shortcut_sheet.h"
#include "ui/main_window_ids.h"
#include "ui/video_area.h"

namespace quillet::ui {

// Turns keys, timeline signals and thumb drags into player commands. One static table feeds both
// the QShortcut objects and the sheet that lists the keys, so a new entry reaches both. Keyed
// jumps in time run from SeekBy through SeekToSeconds to SeekToPosition, which works in whole
// positions from 0 to kTimelineScale and does nothing unless CanSeek agrees. Thumb drags take
// their own path to the player and keep their state in m_bSeeking and m_nPlayStateAtSeek. Marks
// come back from the timeline into state_, which the job summary reads.
const std::vector<WindowShortcut>& MainDlg::Shortcuts() {
  // Built on the first call and shared after that. QT_TR_NOOP only marks a text for translation;
  // tr() looks it up when the sheet is shown.
  static const std::vector<WindowShortcut> shortcuts = {
      {"Space", QT_TR_NOOP("Play or pause"), &MainDlg::TogglePlay},
      {"I", QT_TR_NOOP("Mark start point"), [](MainDlg& w) { w.timeline_->MarkStartAtThumb(); }},
      {"[", QT_TR_NOOP("Mark start point"), [](MainDlg& w) { w.timeline_->MarkStartAtThumb(); }},
      {"O", QT_TR_NOOP("Mark end point"), [](MainDlg& w) { w.timeline_->MarkEndAtThumb(); }},
      {"]", QT_TR_NOOP("Mark end point"), [](MainDlg& w) { w.timeline_->MarkEndAtThumb(); }},
      {"A", QT_TR_NOOP("Add the marked range as a segment"),
       [](MainDlg& w) { w.timeline_->AddMarksAsSegment(); }},
      {"Q", QT_TR_NOOP("Add the open file to the queue"),
       [](MainDlg& w) { w.AddOpenFileToQueue(); }},
      {"Left", QT_TR_NOOP("One frame back"), [](MainDlg& w) { w.StepFrame(false); }},
      {"Right", QT_TR_NOOP("One frame on"), [](MainDlg& w) { w.StepFrame(true); }},
      {"Shift+Left", QT_TR_NOOP("One second back"), [](MainDlg& w) { w.SeekBy(-1.0); }},
      {"Shift+Right", QT_TR_NOOP("One second on"), [](MainDlg& w) { w.SeekBy(1.0); }},
      {"Ctrl+Left", QT_TR_NOOP("Ten seconds back"), [](MainDlg& w) { w.SeekBy(-10.0); }},
      {"Ctrl+Right", QT_TR_NOOP("Ten seconds on"), [](MainDlg& w) { w.SeekBy(10.0); }},
      {"Alt+Left", QT_TR_NOOP("To the cut point before"),
       [](MainDlg& w) { w.timeline_->StepToCutPoint(false); }},
      {"Alt+Right", QT_TR_NOOP("To the next cut point"),
       [](MainDlg& w) { w.timeline_->StepToCutPoint(true); }},
      {"Delete", QT_TR_NOOP("Remove the cut point stepped to"),
       [](MainDlg& w) { w.timeline_->RemoveCurrentCutPoint(); }},
      {"Home", QT_TR_NOOP("To the start"), [](MainDlg& w) { w.SeekToPosition(0); }},
      {"End", QT_TR_NOOP("To the end"), [](MainDlg& w) { w.SeekToPosition(kTimelineScale); }},
      {"F11", QT_TR_NOOP("Full screen"), &MainDlg::ToggleFullScreen},
      {"Esc", QT_TR_NOOP("Leave full screen"),
       [](MainDlg& w) {
         // Without this test Esc in a normal window would switch to full screen, since the call is
         // a toggle.
         if (w.isFullScreen()) w.ToggleFullScreen();
       }},
      {"Ctrl+/", QT_TR_NOOP("This list of keys"), &MainDlg::ShowShortcutSheet},
  };
  return shortcuts;
}

void MainDlg::CreateShortcuts() {
  for (const WindowShortcut& entry : Shortcuts()) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(entry.keys)), this);
    // A copy, so that the lambda owns what it runs after the loop has moved on.
    const auto run = entry.run;
    connect(shortcut, &QShortcut::activated, this, [this, run] { run(*this); });
  }
  // The buttons say which keys do what they do.
  auto tip = [this](int id, const char* keys) {
    // Adds to the tooltip already there, so SetUpButtons has to come first: its setToolTip on the
    // Help button would wipe out the keys added here. The controls must exist by then too.
    QWidget* widget = FindControl(this, id);
    widget->setToolTip(widget->toolTip() + QStringLiteral(" (%1)").arg(tr(keys)));
  };
  tip(control::kPlayButton, QT_TR_NOOP("Space"));
  tip(control::kPauseButton, QT_TR_NOOP("Space"));
  tip(id::kMarkStart, QT_TR_NOOP("I or ["));
  tip(id::kMarkEnd, QT_TR_NOOP("O or ]"));
  tip(id::kHelp, QT_TR_NOOP("F1; Ctrl+/ lists the keys"));
  videoArea_->setToolTip(tr("Double-click: full screen (F11)"));
}

void MainDlg::ShowShortcutSheet() {
  std::vector<std::pair<QString, QString>> keys;
  for (const WindowShortcut& entry : Shortcuts()) {
    keys.emplace_back(QString::fromLatin1(entry.keys), tr(entry.what));
  }
  // F1 has no entry in the table, so it is added to the sheet by hand, after the others.
  keys.emplace_back(QStringLiteral("F1"), tr("Help"));
  OpenDialog(new ShortcutSheet(keys, this));
}

void MainDlg::ConnectTimeline() {
  connect(timeline_, &TimelinePanel::marksChanged, this, [this](MarkedRange marks) {
    // The state takes the marks first, because UpdateJobSummary reads them from there and not from
    // the signal.
    state_.m_dMarkStart = marks.start;
    state_.m_dMarkEnd = marks.end;
    UpdateJobSummary();
  });
  connect(timeline_, &TimelinePanel::seekRequested, this, &MainDlg::SeekToPosition);
  connect(timeline_, &TimelinePanel::thumbDragged, this, &MainDlg::OnThumbDragged);
  connect(timeline_, &TimelinePanel::thumbReleased, this, &MainDlg::OnThumbReleased);
  connect(timeline_, &TimelinePanel::playClicked, this, [this] { bridge_->OnPlay(); });
  connect(timeline_, &TimelinePanel::pauseClicked, this, [this] { bridge_->OnPause(); });
  connect(timeline_, &TimelinePanel::stopClicked, this, [this] { bridge_->StopPlayback(); });
  connect(timeline_, &TimelinePanel::frameStepClicked, this, [this](bool forward) {
    bridge_->OnHiddenButton(forward ? control::kFrameForwardButton
                                    : control::kFrameBackwardButton);
  });
}

void MainDlg::ShowVideoOnTimeline() {
  // The player sets the marks of a video that opens in the shared state; the timeline shows
  // them with the video's facts.
  timeline_->SetVideo({!state_.m_strSourcePath.empty(), state_.m_dDuration,
                       bridge_->Params().frameRate, state_.m_strSourcePath});
  timeline_->AdoptMarks({state_.m_dMarkStart, state_.m_dMarkEnd});
}

void MainDlg::OnThumbDragged(int position) {
  // The right end only shows the length, and holds the video there.
  if (position == kTimelineScale) {
    // Only a pause: seekPos stays as it was and no drag is begun, so a release straight after this
    // has no playback to resume.
    if (bridge_->IsPlayerLoaded()) bridge_->SendPlayerCommand(kPlayerPause);
    return;
  }
  if (!bridge_->IsPlayerLoaded()) return;
  PlayerParams& params = bridge_->Params();
  // Only the first step of a drag notes the play state. Later steps find the flag set and cannot
  // overwrite the state that OnThumbReleased goes back to.
  if (m_bSeeking == 0) {
    m_bSeeking = 1;
    m_nPlayStateAtSeek = PlayStateOf(params);
  }
  bridge_->SendPlayerCommand(kPlayerDragStep);
  // The seek command carries no position of its own; it has to be in the shared parameters before
  // the command is sent.
  params.seekPos = position;
  bridge_->SendPlayerCommand(kPlayerSeek);
}

void MainDlg::OnThumbReleased() {
  if (!bridge_->IsPlayerLoaded()) return;
  if (m_bSeeking == 1) {
    m_bSeeking = 0;
    // State 1 is the one TogglePlay takes for playing, so a video that was paused before the drag
    // stays paused after it.
    if (m_nPlayStateAtSeek == 1) bridge_->SendPlayerCommand(kPlayerPlay);
  }
  bridge_->SendPlayerCommand(kPlayerDragRelease);
}

// The common gate for StepFrame, SeekBy and SeekToPosition: it refuses while a job runs, without a
// source, and while the player is not loaded or is waiting.
bool MainDlg::CanSeek() const {
  return !jobs_.Busy() && !state_.m_strSourcePath.empty() && bridge_->IsPlayerLoaded() &&
         !bridge_->IsWaiting();
}

void MainDlg::TogglePlay() {
  if (bridge_->Params().playState == 1) {
    bridge_->OnPause();
  } else {
    bridge_->OnPlay();
  }
}

void MainDlg::StepFrame(bool forward) {
  if (!CanSeek()) return;
  bridge_->OnHiddenButton(forward ? control::kFrameForwardButton : control::kFrameBackwardButton);
}

void MainDlg::SeekBy(double seconds) {
  const double duration = bridge_->Params().duration;
  // Written as a negation so that a duration that is not a number is turned away along with zero
  // and negative ones.
  if (!CanSeek() || !(duration > 0)) return;
  // The present time is read off the thumb, not the player. On a scale of 10000, thumb 2500 in a
  // 200 s video is 50 s; ten seconds on is 60 s, which SeekToSeconds turns into position 3000.
  const double now = timeline_->Thumb() * duration / kTimelineScale;
  SeekToSeconds(now + seconds);
}

void MainDlg::SeekToSeconds(double seconds) {
  const double duration = bridge_->Params().duration;
  if (!(duration > 0)) return;
  // A jump past either end stops at that end: ten seconds back from 4 s goes to 0.
  const double clamped = std::clamp(seconds, 0.0, duration);
  SeekToPosition(static_cast<int>(std::lround(clamped / duration * kTimelineScale)));
}

void MainDlg::SeekToPosition(int position) {
  if (!CanSeek()) return;
  position = std::clamp(position, 0, kTimelineScale);
  PlayerParams& params = bridge_->Params();
  // The thumb and the time label move before the player is told, so the window does not depend on
  // an answer to show the new place.
  SetTimelinePosition(position);
  SetControlText(control::kPositionLabel,
                 FormatTimeText(static_cast<double>(position) * params.duration * 0.0001));
  params.seekPos = position;
  bridge_->SendPlayerCommand(kPlayerSeek);
}

}  // namespace quillet::ui
