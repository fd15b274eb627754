// SPDX-License-Identifier: GPL-3.0-or-later
// How the window words a job's progress.
#include "engine/job_progress_text.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Checks the two texts that word a job's progress, each compared to the letter. JobStepText says
// which clip is being made, and JobTimeText gives the time and percentage. Both read a JobProgress
// filled by hand, so no job runs.
TEST(JobProgressText, SaysWhichClipOfHowManyAndTheTimeLeft) {
  auto progress = [](int number, int count, const std::string& phase, int running) {
    JobProgress p;
    p.clipNumber = number;
    p.clipCount = count;
    p.clipPath = "/out/trip_clip1.mp4";
    p.phaseText = phase;
    p.clipsRunning = running;
    return p;
  };
  struct Case {
    JobProgress p;
    bool countKnown;
    const char* text;
  };
  // The "[2] " in front of a phase is dropped. A path after it is cut to the file name, other
  // words stay as they are, and an empty phase leaves out the colon too.
  const Case cases[] = {
      {progress(2, 4, "[2] /out/trip_clip1.mp4", 1), true, "clip 2 of 4: trip_clip1.mp4"},
      {progress(1, 2, "[1] Creating DVD Image", 1), true, "clip 1 of 2: Creating DVD Image"},
      {progress(3, 99, "[3] /out/trip_clip1.mp4", 1), false, "clip 3: trip_clip1.mp4"},
      {progress(2, 4, "[2] /out/trip_clip1.mp4", 2), true, "clip 2 of 4 (2 at once): trip_clip1.mp4"},
      {progress(1, 1, "", 1), true, "clip 1 of 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(JobStepText(c.p, c.countKnown), c.text) << c.text;

  struct Time {
    double elapsed, remaining;
    int position;
    const char* text;
  };
  // The position counts hundredths of a percent: 3750 gives 37.50%. A remaining time of -1 leaves
  // out the time left, while 0 is still shown.
  const Time times[] = {
      {0, -1, 0, "Elapsed Time:00:00:00      Progress: 0.00%"},
      {65, 130, 3750, "Elapsed Time:00:01:05, about 00:02:10 left      Progress: 37.50%"},
      {3600, 0, 10000, "Elapsed Time:01:00:00, about 00:00:00 left      Progress: 100.00%"},
  };
  for (const Time& t : times) {
    JobProgress p;
    p.elapsedSeconds = t.elapsed;
    p.remainingSeconds = t.remaining;
    p.jobPosition = t.position;
    EXPECT_EQ(JobTimeText(p), t.text);
  }
}

}  // namespace
}  // namespace quillet
