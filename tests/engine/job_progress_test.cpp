// Progress over the whole job: step text, the job's fraction and the time still needed.
#include "engine/job_progress.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(JobProgress, CoversTheWholeJob) {
  struct Case {
    const char* name;
    JobProgress progress;
    double whole;
    const char* step;
  };
  // Each row lists clip index, clip count, imaging now, disc job and the fraction of the current
  // step. Plain jobs give (index + fraction) / count, so index 1 at 0.5 of 4 is 0.375. A disc job
  // spends its first half on encoding: (1 + 0.5) / 2 / 2 is 0.375, while imaging adds 0.5, giving
  // 0.625. A fraction of 7.0 counts as 1.
  const Case cases[] = {
      {"first clip starts", {0, 4, false, false, 0.0}, 0.0, "clip 1 of 4: a.mp4"},
      {"second clip half done", {1, 4, false, false, 0.5}, 0.375, "clip 2 of 4: a.mp4"},
      {"last clip done", {3, 4, false, false, 1.0}, 1.0, "clip 4 of 4: a.mp4"},
      {"clips of a disc job", {1, 2, false, true, 0.5}, 0.375, "clip 2 of 2: a.mp4"},
      {"disc image of the first clip", {0, 2, true, true, 0.5}, 0.625, "clip 1 of 2: a.mp4"},
      {"step beyond its end", {0, 2, false, false, 7.0}, 0.5, "clip 1 of 2: a.mp4"},
      {"unknown count", {2, 0, false, false, 0.5}, 0.5, "clip 3: a.mp4"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(WholeJobFraction(c.progress), c.whole, 1e-9) << c.name;
    EXPECT_EQ(JobStepText(c.progress, "a.mp4"), c.step) << c.name;
  }
  EXPECT_EQ(JobStepText({0, 3, false, false, 0}, ""), "clip 1 of 3");
}

TEST(JobProgress, SaysTheTimeLeftOnceThereIsSomethingToGoBy) {
  struct Case {
    double elapsed, whole;
    const char* text;
  };
  // The time left is elapsed * (1 - whole) / whole: 65 s at 0.25 leaves 195 s, or 00:03:15. At
  // 0.005 there is too little done for an estimate, and at 1.0 nothing remains.
  const Case cases[] = {
      {0, 0, "Elapsed Time:00:00:00"},
      {5, 0.005, "Elapsed Time:00:00:05"},
      {65, 0.25, "Elapsed Time:00:01:05, about 00:03:15 left"},
      {3600, 0.5, "Elapsed Time:01:00:00, about 01:00:00 left"},
      {120, 1.0, "Elapsed Time:00:02:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(JobTimeText(c.elapsed, c.whole), c.text) << c.whole;
}

}  // namespace
}  // namespace quillet
