// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a split will make, said before it starts: how many clips, how long each is and about
// how large, from the marked range, the mode and the output's bit rate.
#include <string>

#include "engine/clip_planner.h"
#include "engine/plan.h"

namespace quillet {

struct JobSummary {
  int clipCount = 0;            // in megabyte mode: the estimate
  double clipSeconds = 0.0;     // each clip but maybe the last
  double lastClipSeconds = 0.0; // differs from clipSeconds when the range does not divide
  double clipMegabytes = 0.0;   // estimated, each full clip; 0 when the rate is unknown
  bool bySize = false;          // megabyte mode: clips end at a size, not at a time
};

// `kilobitsPerSecond` is the output's estimated rate; 0 or less when it is not known. A
// range or request that makes no clip gives a count of 0.
JobSummary SummariseJob(const SplitRequest& request, double kilobitsPerSecond);
// The same from a job's plan: its clips as planned, without those a key-frame copy leaves
// out. Clips of N MB are estimated from the rate, as their plan holds only a bound.
JobSummary SummarisePlan(const Plan& plan, double kilobitsPerSecond);

// The words of the summary, with %1, %2, %3 for the numbers, so that the window can give
// them in the user's language.
struct JobSummaryWords {
  std::string bySizeOne = "about %1 clip of up to %2 MB, %3 each";  // count, MB, length
  std::string bySizeMany = "about %1 clips of up to %2 MB, %3 each";
  std::string one = "%1 clip of %2";  // count, length
  std::string many = "%1 clips of %2";
  std::string lastDiffers = " (the last %1)";  // the last clip's length
  std::string aboutOne = ", about %1 MB";
  std::string aboutEach = ", about %1 MB each";
};

// "4 clips of 00:00:02.5, about 3.1 MB each"; empty for a summary of no clips.
std::string JobSummaryText(const JobSummary& summary, const JobSummaryWords& words = {});

}  // namespace quillet
