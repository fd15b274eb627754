#pragma once
// Progress over a whole job rather than one clip: which clip of how many, how far the job as
// a whole has come, and about how long it still needs.
#include <string>

namespace quillet {

struct JobProgress {
  int clipIndex = 0;            // the clip being made, from 0
  int clipCount = 0;            // 0 or less: not known beforehand (clips of a size)
  bool discPass = false;        // the disc images made after all clips
  bool withDiscPass = false;    // the job makes disc images after its clips
  double clipFraction = 0.0;    // how far the current step is, 0..1
};

// 0..1 over the whole job: every clip is one step, and so is every disc image when the job
// makes them. A job of unknown length gives the current step's fraction.
double WholeJobFraction(const JobProgress& progress);

// "clip 2 of 4: holiday_clip1.mp4", or "clip 2: ..." when the count is not known.
std::string JobStepText(const JobProgress& progress, const std::string& what);

// "Elapsed Time:00:01:05, about 00:02:10 left" once a little of the job is done; before that, and
// after the end, the elapsed time alone.
std::string JobTimeText(double elapsedSeconds, double wholeFraction);

}  // namespace quillet
