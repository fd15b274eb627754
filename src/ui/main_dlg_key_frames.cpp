// Tick marks at the source's key frames while the stream-copy profile is chosen, so the user
// sees where a copied clip can start. The source is probed once per video, off the window's
// thread; the ticks appear when the probe is done.
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <cmath>
#include <thread>

#include "engine/media_probe.h"
#include "ui/kit/color_slider.h"
#include "ui/main_dlg.h"

namespace quillet::ui {
namespace {

bool IsCopyProfile(const OutputProfile* profile) {
  return profile != nullptr && std::string_view(profile->profile_shortname).find("original") !=
                                   std::string_view::npos;
}

}  // namespace

void MainDlg::RefreshKeyFrameTicks() {
  // The scale's own ticks stay: one every 1000 and the extra one at 1.
  m_sliderTimeline->ClearTicks();
  m_sliderTimeline->AddTick(1);
  const std::string source = state_.m_strSourcePath;
  const double duration = state_.m_dDuration;
  if (source.empty() || !(duration > 0)) return;
  if (!IsCopyProfile(profiles_.ProfileAt(outputPanel_->ProfileIndexFromSelection()))) return;

  if (keyFrameSource_ == source) {
    int last = -1;
    for (const double time : keyFrameTimes_) {
      const int position = static_cast<int>(std::lround(time / duration * kTimelineScale));
      if (position == last || position < 0 || position > kTimelineScale) continue;
      m_sliderTimeline->AddTick(position);
      last = position;
    }
    return;
  }
  if (keyFrameProbing_ == source) return;  // its answer is on the way
  keyFrameProbing_ = source;
  QPointer<MainDlg> self(this);
  std::thread([self, source] {
    engine::MediaFacts facts;
    std::string error;
    // A source the probe cannot read simply gets no ticks.
    engine::ProbeMedia(source, engine::kProbeKeyFrames, facts, error);
    std::vector<double> times = std::move(facts.keyFrameTimes);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, source, times = std::move(times)]() mutable {
          if (self == nullptr) return;
          self->keyFrameSource_ = source;
          self->keyFrameTimes_ = std::move(times);
          if (self->keyFrameProbing_ == source) self->keyFrameProbing_.clear();
          if (self->state_.m_strSourcePath == source) {
            self->RefreshKeyFrameTicks();
            self->UpdateJobSummary();
          }
        },
        Qt::QueuedConnection);
  }).detach();
}

}  // namespace quillet::ui
