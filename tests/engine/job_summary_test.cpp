// What a split will make, as the window says it before the job starts.
#include "engine/job_summary.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(JobSummary, SaysHowManyClipsHowLongAndAboutHowLarge) {
  struct Case {
    const char* name;
    int mode;
    double start, end, number;
    double kbps;
    const char* text;
  };
  // 1000 kbit/s is 0.1192 MB a second.
  const Case cases[] = {
      {"one block", kSplitOneBlock, 10, 100, 0, 1000, "1 clip of 00:01:30.0, about 10.7 MB"},
      {"equal clips", kSplitIntoClips, 0, 10, 4, 10000, "4 clips of 00:00:02.5, about 3.0 MB each"},
      {"equal clips, rate unknown", kSplitIntoClips, 0, 10, 4, 0, "4 clips of 00:00:02.5"},
      {"every n seconds", kSplitEverySeconds, 0, 25, 10, 1000,
       "3 clips of 00:00:10.0 (the last 00:00:05.0), about 1.2 MB each"},
      {"every n seconds, divides", kSplitEverySeconds, 0, 30, 10, 0, "3 clips of 00:00:10.0"},
      {"seconds longer than the range", kSplitEverySeconds, 0, 5, 600, 0, "1 clip of 00:00:05.0"},
      {"every n megabytes", kSplitEveryMegabytes, 0, 100, 5, 1000,
       "about 3 clips of up to 5 MB, 00:00:41.9 each"},
      {"megabytes, range smaller", kSplitEveryMegabytes, 0, 10, 740, 1000,
       "about 1 clip of up to 740 MB, 00:00:10.0 each"},
      {"megabytes, rate unknown", kSplitEveryMegabytes, 0, 10, 740, 0, ""},
      {"empty range", kSplitIntoClips, 50, 50, 4, 1000, ""},
      {"reversed range", kSplitOneBlock, 60, 50, 0, 1000, ""},
      {"no clips asked", kSplitIntoClips, 0, 50, 0, 1000, ""},
  };
  for (const Case& c : cases) {
    SplitRequest request;
    request.markStart = c.start;
    request.markEnd = c.end;
    request.splitMode = c.mode;
    request.clipsValue = c.number;
    request.secondsValue = c.number;
    request.megabytesValue = c.number;
    EXPECT_EQ(JobSummaryText(SummariseJob(request, c.kbps)), c.text) << c.name;
  }
}

}  // namespace
}  // namespace quillet
