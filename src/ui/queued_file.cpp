// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/queued_file.h"

namespace quillet::ui {

SourceFacts SourceFactsFrom(const media::MediaFacts& facts) {
  SourceFacts source;
  source.durationSeconds = facts.durationSeconds;
  source.videoWidth = facts.displayWidth;
  source.videoHeight = facts.displayHeight;
  // The average rate is the one the player reports; r_frame_rate only when there is none.
  source.frameRate = facts.avgFrameRate > 0 ? facts.avgFrameRate
                     : facts.frameRateDen > 0
                         ? static_cast<double>(facts.frameRateNum) / facts.frameRateDen
                         : 0.0;
  source.soundOnly = !facts.hasVideo && facts.hasAudio;
  return source;
}

Job WholeFileJob(const Job& base, const std::string& path, const SourceFacts& facts) {
  Job job = base;
  job.sourcePath = path;
  job.source = facts;
  job.markStart = 0.0;
  job.markEnd = facts.durationSeconds;
  job.cutTimes.clear();
  job.segments.clear();
  job.joinSegments = false;
  return job;
}

}  // namespace quillet::ui
