// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/job_builder.h"

#include <algorithm>
#include <thread>

namespace quillet {

// Copies the window's state and the settings into a job value that no longer depends on either.
// Fields not set here, such as cutTimes, segments, joinSegments and exactCutFallback, keep the
// defaults of Job.
Job JobFromWindow(const SplitterState& s, const AppSettings& settings, const ProfileTable& table) {
  Job job;
  job.sourcePath = s.m_strSourcePath;
  job.source.durationSeconds = s.m_dDuration;
  job.source.videoWidth = s.m_nVideoWidth;
  job.source.videoHeight = s.m_nVideoHeight;
  job.source.frameRate = s.m_dFrameRate;
  job.source.loadedViaScript = s.m_bLoadedViaScript != 0;
  job.source.soundOnly = s.m_bSoundOnly != 0;
  job.markStart = s.m_dMarkStart;
  job.markEnd = s.m_dMarkEnd;
  job.split = s.m_split;
  job.profileIndex = settings.OutputFormat;
  const OutputProfile* profile = table.ProfileAt(settings.OutputFormat);
  const ProfileChoice* choice = table.ChoiceAt(settings.OutputFormat);
  // Profile and choice are taken together or not at all, so a choice is never paired with a
  // missing profile.
  if (profile && choice) {
    job.profile = std::make_shared<const OutputProfile>(*profile);
    job.choice = *choice;
  }
  job.decodeEngine = settings.DecodeEngine;
  job.volume = settings.Volume;
  job.outputFolder = s.m_strOutputFolder;
  job.discLabel = s.m_strDiscLabel;
  job.cpuUsage = settings.CPUUsage;
  // A setting of 0 or less means one tool per hardware thread; hardware_concurrency may return 0
  // when unknown, hence the minimum of 1.
  job.parallelTools = settings.ParallelClips > 0
                          ? settings.ParallelClips
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  job.shutdownWhenDone = settings.ShutdownWhenDone != 0;
  return job;
}

}  // namespace quillet
