// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a job's plan from the job and what is known of its source and output folder, and
// nothing else: the same inputs give the same plan.
#include <string>
#include <vector>

#include "engine/clip_planner.h"
#include "engine/job.h"
#include "engine/plan.h"

namespace quillet {

struct PlanInputs {
  // Sorted times of the video's key frames, for a key-frame copy.
  std::vector<double> keyFrameTimes;
  // Each picture's time from the video's first, when known; else pictures are counted by the
  // source's frame rate.
  std::vector<double> frameTimes;
  // Where the source's sound begins and ends; an end of 0: not known.
  double soundStartSeconds = 0.0;
  double soundEndSeconds = 0.0;
  // Whether a name in the output folder is taken now.
  NameTakenTest nameTaken;
  // Where the tool's decode script goes for a video only the system decoder opens.
  std::string workFolder;
  // Cores shared by the tools a job runs at once; 0 leaves the decoders' threads alone.
  int cores = 0;
  SourceIdentity source;
  // False leaves the units' tool arguments out: a plan made only to be looked at.
  bool withArguments = true;
};

// Clips of N MB are planned while they are made: one unit per clip the bound allows, each
// after the one before, none with its range known before that one has run.
Plan MakePlan(const Job& job, const PlanInputs& inputs);

// Whether a key-frame copy leaves clips out: then MakePlan needs the key frames.
bool PlanNeedsKeyFrames(const Job& job);

// The command line of a unit's arguments with `statusName` in the status record's slot.
std::string UnitCommandLine(const PlanUnit& unit, const std::string& statusName);

}  // namespace quillet
