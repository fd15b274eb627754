// SPDX-License-Identifier: GPL-3.0-or-later
// Tick marks at the source's key frames while the stream-copy profile is chosen, so the user
// sees where a copied clip can start: the groups that decode on their own, as the encoder
// tool finds them (a flagged key frame that leans on earlier pictures starts no clip), and
// where an exact cut can copy from. Listed once per video, off the window's thread; the
// ticks appear when the listing is done.
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <thread>

#include "engine/copy_starts.h"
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
  std::thread([self, source, folder = ctx_.programFolder] {
    CopyStarts starts = ListCopyStarts(folder, source);
    std::vector<double> times = std::move(starts.keyFrame);
    std::vector<double> exact = std::move(starts.exact);
    if (!starts.ok) {
      // The container's flags where the tool cannot tell; a source the probe cannot read
      // either simply gets no ticks.
      media::MediaFacts facts;
      std::string error;
      media::ProbeMedia(source, media::kProbeKeyFrames, facts, error);
      times = std::move(facts.keyFrameTimes);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, source, times = std::move(times), exact = std::move(exact)]() mutable {
          if (self == nullptr) return;
          self->keyFrameSource_ = source;
          self->keyFrameTimes_ = std::move(times);
          self->exactStarts_ = std::move(exact);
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
