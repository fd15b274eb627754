// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One file of the window's queue: the job Split makes of it, where it stands, and why it
// failed or cannot be read.
#include <string>

#include "engine/job.h"
#include "media/media_probe.h"

namespace quillet::ui {

enum class QueueState { kReading, kWaiting, kUnreadable, kRunning, kDone, kFailed, kStopped };

struct QueuedFile {
  int id = 0;  // stays with the file when rows move or go
  Job job;     // job.sourcePath is the file
  QueueState state = QueueState::kWaiting;
  std::string reason;  // why it cannot be read, failed or stopped
};

// The facts a job needs of a source, as the probe read them.
SourceFacts SourceFactsFrom(const media::MediaFacts& facts);

// `base` (the window's output choices) for the whole of another file: its own facts, its
// whole length as the range, and none of the cuts or segments of the video that is open.
Job WholeFileJob(const Job& base, const std::string& path, const SourceFacts& facts);

}  // namespace quillet::ui
