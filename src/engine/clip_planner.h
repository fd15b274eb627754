// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns what the user asked for into clips: how many, where each starts, how long it is (or
// how big it may grow) and the file it is written to.
#include <functional>
#include <string>
#include <vector>

#include "core/split_choices.h"
#include "engine/cut_list.h"

namespace quillet {

struct SplitRequest {
  std::string sourcePath;
  std::string outputFolder;  // used as a plain prefix, so it ends in '/'
  double markStart = 0.0;
  double markEnd = 0.0;
  SplitChoices split;
  int profileIndex = 0;
  // Times at which the range is cut, whatever the mode (found scene changes, say): a clip
  // between each two. Those outside the range are left out.
  std::vector<double> cutTimes;
  // Ranges of the file cut one after another, each by the mode as a marked range would be
  // (not clips of N megabytes); a named one gives its name to its clips. Empty: the marks.
  std::vector<Segment> segments;
};

// Which segment a clip of a segmented request comes from, and its place among that
// segment's clips.
struct SegmentClip {
  int segment = -1;
  int index = 0;  // within the segment
  int count = 0;  // the segment's clips
};
SegmentClip SegmentOfClip(const SplitRequest& request, int clipIndex);

// A segment's name as a part of a file name: letters, digits and a few marks kept, the rest
// (path separators, control characters, what FAT file systems refuse) made '_'.
std::string SafeNamePart(const std::string& name);

struct ClipJob {
  int clipIndex = 0;
  double startSeconds = 0.0;
  double lengthSeconds = 0.0;
  int sizeLimitMB = 0;
  std::string outputPath;
};

// A last clip of "every N seconds" shorter than this is no clip of its own: it joins the
// clip before it (a camera's 60.032 s file cut every 30 s makes two clips, not three).
inline constexpr double kShortestRemainderSeconds = 0.25;

// Number of clips to plan; an upper bound in megabyte mode. A request the planner cannot
// serve (unknown mode, fewer than one clip or one second) plans none.
int CountClips(const SplitRequest& request);

// Times of clip `clipIndex`; `rangePosition` is what the previous run left (megabyte mode).
ClipJob PlanClip(const SplitRequest& request, int clipCount, int clipIndex, double rangePosition);

// The file of clip `clipIndex` out of `clipCount` under the job's name counter (0: no
// counter in the name). A job of 10 or more clips pads the clip numbers with zeros to the
// count's width (not the size-limited mode, whose count is only a bound).
std::string MakeClipPath(const SplitRequest& request, const std::string& fileExtname,
                         const std::string& profileShortname, int clipIndex, int clipCount = 0,
                         int counter = 0);

// Whether something holds a name already (a file, a folder, a link that leads nowhere).
using NameTakenTest = std::function<bool(const std::string& path)>;

// The first counter under which none of the `clipCount` names of the job is taken, so a job
// never writes over anything.
int FreeNameCounter(const SplitRequest& request, const std::string& fileExtname,
                    const std::string& profileShortname, int clipCount, const NameTakenTest& taken);

}  // namespace quillet
