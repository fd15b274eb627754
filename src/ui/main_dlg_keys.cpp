// Keyboard control of the video and the marks, and seeking from the timeline's keys, from a
// click on its channel and from typed mark times.
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "core/time_text.h"
#include "ui/kit/color_label.h"
#include "ui/kit/color_slider.h"
#include "ui/kit/icon_button.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"
#include "ui/time_field.h"
#include "ui/video_area.h"

namespace quillet::ui {

const std::vector<WindowShortcut>& MainDlg::Shortcuts() {
  static const std::vector<WindowShortcut> shortcuts = {
      {"Space", "Play or pause", &MainDlg::TogglePlay},
      {"I", "Mark start point", &MainDlg::OnMarkStart},
      {"[", "Mark start point", &MainDlg::OnMarkStart},
      {"O", "Mark end point", &MainDlg::OnMarkEnd},
      {"]", "Mark end point", &MainDlg::OnMarkEnd},
      {"Left", "One frame back", [](MainDlg& w) { w.StepFrame(false); }},
      {"Right", "One frame on", [](MainDlg& w) { w.StepFrame(true); }},
      {"Shift+Left", "One second back", [](MainDlg& w) { w.SeekBy(-1.0); }},
      {"Shift+Right", "One second on", [](MainDlg& w) { w.SeekBy(1.0); }},
      {"Ctrl+Left", "Ten seconds back", [](MainDlg& w) { w.SeekBy(-10.0); }},
      {"Ctrl+Right", "Ten seconds on", [](MainDlg& w) { w.SeekBy(10.0); }},
      {"Home", "To the start", [](MainDlg& w) { w.SeekToPosition(0); }},
      {"End", "To the end", [](MainDlg& w) { w.SeekToPosition(kTimelineScale); }},
      {"F11", "Full screen", &MainDlg::ToggleFullScreen},
      {"Esc", "Leave full screen",
       [](MainDlg& w) {
         if (w.isFullScreen()) w.ToggleFullScreen();
       }},
  };
  return shortcuts;
}

void MainDlg::CreateShortcuts() {
  for (const WindowShortcut& entry : Shortcuts()) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(entry.keys)), this);
    const auto run = entry.run;
    connect(shortcut, &QShortcut::activated, this, [this, run] { run(*this); });
  }
  // The buttons say which keys do what they do.
  auto tip = [](QWidget* widget, const char* keys) {
    widget->setToolTip(widget->toolTip() + QStringLiteral(" (%1)").arg(QString::fromLatin1(keys)));
  };
  tip(m_btnPlay, "Space");
  tip(m_btnPause, "Space");
  tip(m_btnMarkStart, "I or [");
  tip(m_btnMarkEnd, "O or ]");
  m_sliderTimeline->setToolTip(QStringLiteral(
      "Click to go there. Left/Right: one frame; Shift: one second; Ctrl: ten seconds; "
      "Home/End: start/end"));
  const QString fieldTip = QStringLiteral(" (hh:mm:ss.fff; Up/Down: one frame)");
  markStartField_->setToolTip(QStringLiteral("Start of the marked range") + fieldTip);
  markEndField_->setToolTip(QStringLiteral("End of the marked range") + fieldTip);
  videoArea_->setToolTip(QStringLiteral("Double-click: full screen (F11)"));

  connect(m_sliderTimeline, &QAbstractSlider::actionTriggered, this,
          &MainDlg::OnTimelineAction);
  connect(markStartField_, &TimeField::timeEntered, this,
          [this](double seconds) { OnMarkTyped(true, seconds); });
  connect(markEndField_, &TimeField::timeEntered, this,
          [this](double seconds) { OnMarkTyped(false, seconds); });
}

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
  if (!CanSeek() || !(duration > 0)) return;
  const double now = m_sliderTimeline->sliderPosition() * duration / kTimelineScale;
  SeekToSeconds(now + seconds);
}

void MainDlg::SeekToSeconds(double seconds) {
  const double duration = bridge_->Params().duration;
  if (!(duration > 0)) return;
  const double clamped = std::clamp(seconds, 0.0, duration);
  SeekToPosition(static_cast<int>(std::lround(clamped / duration * kTimelineScale)));
}

void MainDlg::SeekToPosition(int position) {
  if (!CanSeek()) return;
  position = std::clamp(position, 0, kTimelineScale);
  PlayerParams& params = bridge_->Params();
  SetTimelinePosition(position);
  m_lblPosition->setText(
      FromStd(FormatTimeText(static_cast<double>(position) * params.duration * 0.0001)));
  params.seekPos = position;
  bridge_->SendPlayerCommand(kPlayerSeek);
}

void MainDlg::OnTimelineAction(int action) {
  // A drag seeks through sliderMoved; everything else that moves the thumb (a click on the
  // channel, the slider's own keys, the wheel) seeks here, to where the thumb now is.
  if (action == QAbstractSlider::SliderNoAction) return;
  if (action == QAbstractSlider::SliderMove && m_sliderTimeline->isSliderDown()) return;
  if (!CanSeek()) return;
  SeekToPosition(m_sliderTimeline->sliderPosition());
}

void MainDlg::OnMarkTyped(bool start, double seconds) {
  if (jobs_.Busy() || state_.m_strSourcePath.empty()) {
    ShowMarkFields();
    return;
  }
  const double duration = state_.m_dDuration;
  seconds = std::clamp(seconds, 0.0, duration > 0 ? duration : 0.0);
  // The same rules as the mark buttons: a start at or past the end moves the end to the
  // video's end; an end at or before the start moves the start to the beginning.
  if (start) {
    state_.m_dMarkStart = seconds;
    if (state_.m_dMarkStart >= state_.m_dMarkEnd) state_.m_dMarkEnd = duration;
  } else {
    state_.m_dMarkEnd = seconds;
    if (state_.m_dMarkEnd <= state_.m_dMarkStart) state_.m_dMarkStart = 0;
  }
  ShowMarkedRange();
  // The picture shows the frame the mark now stands on.
  SeekToSeconds(seconds);
}

void MainDlg::ShowMarkFields() {
  const bool open = !state_.m_strSourcePath.empty();
  markStartField_->SetSeconds(open ? state_.m_dMarkStart : 0.0);
  markEndField_->SetSeconds(open ? state_.m_dMarkEnd : 0.0);
  const double rate = bridge_->Params().frameRate;
  markStartField_->SetFrameLength(rate > 0 ? 1.0 / rate : 0.0);
  markEndField_->SetFrameLength(rate > 0 ? 1.0 / rate : 0.0);
  UpdateJobSummary();
}

}  // namespace quillet::ui
