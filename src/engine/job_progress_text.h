// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window words a job's progress: which clip of how many, and the time spent with an
// estimate of the time left.
#include <string>

#include "engine/job_reporter.h"

namespace quillet {

// "clip 2 of 4: holiday_clip1.mp4", "clip 2 of 4: Creating DVD Image"; "clip 2: ..." when
// the count is only a bound (clips of a size).
std::string JobStepText(const JobProgress& progress, bool countKnown);

// "Elapsed Time:00:01:05, about 00:02:10 left      Progress: 37.50%", the estimate left out
// while there is none.
std::string JobTimeText(const JobProgress& progress);

}  // namespace quillet
