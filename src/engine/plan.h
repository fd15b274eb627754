// SPDX-License-Identifier: GPL-3.0-or-later
// A split decided before anything runs: every clip (and disc image) of a job as a unit with
// its exact range, its final name and the tool's arguments. The window, quillet-split and a
// scheduler that runs units on their own all read the same plan.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clip_planner.h"
#include "engine/job.h"

namespace quillet {

// Stands for the status record's name after -sfm in a unit's arguments: each run of a unit
// has a record of its own, named when it starts.
inline constexpr char kPlanStatusSlot[] = "@status";

enum class PlanStep { kClip, kDiscImage };

struct PlanUnit {
  int index = 0;
  PlanStep step = PlanStep::kClip;
  // The request's clip this unit makes (a key-frame copy leaves some out), or, for a disc
  // image, the unit that makes its clip.
  int clip = 0;
  std::string output;  // a clip: its final path; a disc image: the clip it images
  // What the clip holds: its first picture and the one after its last, counted from the
  // video's first picture. For a key-frame copy these are the key frames it is cut at.
  std::int64_t startFrame = 0;
  std::int64_t endFrame = 0;
  // The range the tool is given, in microseconds of the source.
  std::int64_t startUs = 0;
  std::int64_t endUs = 0;
  // The range the clip holds: the tool's range, but for a key-frame copy the key frames it
  // is cut at (what a report of the made clip tells).
  std::int64_t heldStartUs = 0;
  std::int64_t heldEndUs = 0;
  std::int64_t pictures = 0;
  std::int64_t soundUs = 0;
  // The encoder tool's arguments (its path not included); empty where they are only known
  // once the units before it have run (clips of N MB).
  std::vector<std::string> argv;
  std::vector<int> dependsOn;
  // Clips of N MB: the size each may grow to.
  int sizeLimitMB = 0;
};

// The file the plan's clips are cut from, as it was when the plan was made.
struct SourceIdentity {
  std::int64_t bytes = -1;
  std::int64_t modifiedNs = 0;
};

struct Plan {
  Job job;
  std::string profileName;  // the profile's short name, to find the same one again
  SourceIdentity source;
  std::vector<PlanUnit> units;

  int ClipUnits() const {
    int clips = 0;
    for (const PlanUnit& unit : units) clips += unit.step == PlanStep::kClip ? 1 : 0;
    return clips;
  }
};

}  // namespace quillet
