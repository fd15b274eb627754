// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window words a job's progress: which clip of how many, and the time spent with an
// estimate of the time left.
#include <functional>
#include <string>

#include "engine/job_reporter.h"

namespace quillet {

// The words of the progress lines, with %1, %2 for the numbers, so that the window can give
// them in the user's language.
struct JobProgressWords {
  std::string clipOf = "clip %1 of %2";
  std::string clip = "clip %1";
  std::string atOnce = " (%1 at once)";
  std::string elapsed = "Elapsed Time:%1";
  std::string left = ", about %1 left";
  std::string progress = "      Progress: %1%";
};

// "clip 2 of 4: holiday_clip1.mp4", "clip 2 of 4: Creating DVD Image"; "clip 2: ..." when
// the count is only a bound (clips of a size). `phase` gives a disc step's name in the
// window's language.
std::string JobStepText(const JobProgress& progress, bool countKnown,
                        const JobProgressWords& words = {},
                        const std::function<std::string(const std::string&)>& phase = {});

// "Elapsed Time:00:01:05, about 00:02:10 left      Progress: 37.50%", the estimate left out
// while there is none.
std::string JobTimeText(const JobProgress& progress, const JobProgressWords& words = {});

}  // namespace quillet
