// SPDX-License-Identifier: GPL-3.0-or-later
// Tick marks at the source's key frames while the stream-copy profile is chosen, so the user
// sees where a copied clip can start. The source is probed once per video, off the window's
// thread; the ticks appear when the probe is done.
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <thread>

#include "media/media_probe.h"
#include "ui/main_dlg.h"

namespace quillet::ui {
namespace {

bool IsCopyProfile(const OutputProfile* profile) {
  return profile != nullptr && std::string_view(profile->profile_shortname).find("original") !=
                                   std::string_view::npos;
}

}  // namespace

void MainDlg::RefreshKeyFrameTicks() {
  const std::string source = state_.m_strSourcePath;
  const bool shown = !source.empty() && state_.m_dDuration > 0 &&
                     IsCopyProfile(profiles_.ProfileAt(outputPanel_->ProfileIndexFromSelection()));
  const bool known = keyFrameSource_ == source;
  timeline_->ShowKeyFrameTicks(shown && known ? keyFrameTimes_ : std::vector<double>{});
  if (!shown || known) return;
  if (keyFrameProbing_ == source) return;  // its answer is on the way
  keyFrameProbing_ = source;
  QPointer<MainDlg> self(this);
  std::thread([self, source] {
    media::MediaFacts facts;
    std::string error;
    // A source the probe cannot read simply gets no ticks.
    media::ProbeMedia(source, media::kProbeKeyFrames, facts, error);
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
