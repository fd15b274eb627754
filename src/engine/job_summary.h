// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a split will make, said before it starts: how many clips, how long each is and about
// how large, from the marked range, the mode and the output's bit rate.
#include <string>

#include "engine/clip_planner.h"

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

// "4 clips of 00:00:02.5, about 3.1 MB each"; empty for a summary of no clips.
std::string JobSummaryText(const JobSummary& summary);

}  // namespace quillet
