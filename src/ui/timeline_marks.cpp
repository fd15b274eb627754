// The timeline under the video: dragging its thumb seeks the player, its selection shows the
// marked range that Split cuts, and three buttons set and clear the marks.
#include <cmath>

#include "core/format_text.h"
#include "core/time_text.h"
#include "ui/kit/color_label.h"
#include "ui/kit/color_slider.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

// The thumb position of the last scroll notification acted on, for the whole run.
int g_nLastScrollPos = 0;

// The mark buttons scale the thumb position with this factor in single precision, so the
// right end gives a hair less than the duration.
constexpr float kScaleStep = 0.0001f;

int SelectionPoint(double seconds, double duration) {
  const double point = (1.0 / duration) * seconds * kTimelineScale;
  if (!std::isfinite(point)) return 0;
  return static_cast<int>(std::trunc(point));
}

// To the nearest tenth, as the split itself counts (the time text alone truncates): a range
// of 2.96 s reads 3.0, not 2.9.
std::string RoundedTimeText(double seconds) {
  // The small lift keeps a rounded 2.0 from printing as 1.9 after its binary conversion.
  return FormatTimeText(std::floor(seconds * 10.0 + 0.5) / 10.0 + 1e-6);
}

QString RangeText(double start, double end) {
  return FromStd(FormatText("%s <--------> %s = %s", RoundedTimeText(start).c_str(),
                            RoundedTimeText(end).c_str(), RoundedTimeText(end - start).c_str()));
}

}  // namespace

double MainDlg::ThumbSeconds() const {
  return static_cast<double>(m_sliderTimeline->sliderPosition()) * static_cast<double>(kScaleStep) *
         bridge_->Params().duration;
}

void MainDlg::ShowMarkedRange() {
  const double duration = bridge_->Params().duration;
  m_lblRange->setText(RangeText(state_.m_dMarkStart, state_.m_dMarkEnd));
  // A video that reported no length has no scale to draw the range on.
  if (duration > 0) {
    SetTimelineSelection(SelectionPoint(state_.m_dMarkStart, duration),
                         SelectionPoint(state_.m_dMarkEnd, duration));
  } else {
    SetTimelineSelection(0, 0);
  }
  ShowMarkFields();
  UpdateControlsFromMembers();
}

void MainDlg::OnMarkStart() {
  if (jobs_.Busy() || state_.m_strSourcePath.empty()) return;
  state_.m_dMarkStart = ThumbSeconds();
  if (state_.m_dMarkStart >= state_.m_dMarkEnd) state_.m_dMarkEnd = state_.m_dDuration;
  ShowMarkedRange();
}

void MainDlg::OnMarkEnd() {
  if (jobs_.Busy() || state_.m_strSourcePath.empty()) return;
  state_.m_dMarkEnd = ThumbSeconds();
  if (state_.m_dMarkEnd <= state_.m_dMarkStart) state_.m_dMarkStart = 0;
  ShowMarkedRange();
}

void MainDlg::OnClearMark() {
  if (jobs_.Busy() || state_.m_strSourcePath.empty()) return;
  state_.m_dMarkStart = 0;
  state_.m_dMarkEnd = state_.m_dDuration;
  SetTimelineSelection(0, kTimelineScale);
  m_lblRange->setText(RangeText(state_.m_dMarkStart, state_.m_dMarkEnd));
  ShowMarkFields();
}

void MainDlg::OnTimelineScroll(int position) {
  if (jobs_.Busy() || state_.m_strSourcePath.empty()) return;
  if (position == 0) return;
  if (position == g_nLastScrollPos) return;
  g_nLastScrollPos = position;

  PlayerParams& params = bridge_->Params();
  // The slider reports a drag before it moves its value; the thumb is already there.
  const int thumb = m_sliderTimeline->sliderPosition();
  if (thumb == kTimelineScale) {
    m_lblPosition->setText(FromStd(FormatTimeText(params.duration)));
    if (bridge_->IsPlayerLoaded()) bridge_->SendPlayerCommand(kPlayerPause);
    return;
  }
  if (!bridge_->IsPlayerLoaded()) return;
  if (m_bSeeking == 0) {
    m_bSeeking = 1;
    m_nPlayStateAtSeek = PlayStateOf(params);
  }
  bridge_->SendPlayerCommand(kPlayerDragStep);
  params.seekPos = thumb;
  bridge_->SendPlayerCommand(kPlayerSeek);
}

void MainDlg::OnTimelineReleased() {
  if (!bridge_->IsPlayerLoaded()) return;
  if (m_bSeeking == 1) {
    m_bSeeking = 0;
    if (m_nPlayStateAtSeek == 1) bridge_->SendPlayerCommand(kPlayerPlay);
  }
  bridge_->SendPlayerCommand(kPlayerDragRelease);
}

}  // namespace quillet::ui
