// SPDX-License-Identifier: GPL-3.0-or-later
// What a split will make, as the window says it before the job starts.
#include "engine/job_summary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "media/clip_size_floor.h"
#include "core/copy_cut_mode.h"
#include "engine/plan_maker.h"

namespace quillet {
namespace {

// Checks the sentence that tells how many clips a split makes, how long they are and about how
// large. It is reached by two routes that must agree: SummariseJob works from the marks and the
// split choice alone, SummarisePlan from a plan that MakePlan built. PlannedJob and LookOnly
// supply the job and the inputs for the second route, and each test sets its own range and split
// on top. The last test checks how the kbit/s figure is chosen from a profile and its source.
Job PlannedJob() {
  auto profile = std::make_shared<OutputProfile>();
  std::strcpy(profile->profile_shortname, "mp4-generic");
  std::strcpy(profile->file_extname, ".mp4");
  Job job;
  job.sourcePath = "/videos/a.mp4";
  job.outputFolder = "/clips/";
  job.source.durationSeconds = 200;
  job.source.frameRate = 25;
  job.profile = profile;
  return job;
}

// A plan made only to be read: no folder looked at, no tool arguments.
PlanInputs LookOnly() {
  PlanInputs inputs;
  inputs.nameTaken = [](const std::string&) { return false; };
  inputs.withArguments = false;
  return inputs;
}

// Sizes follow from rate times length: 90 s at 0.1192 MB a second is 10.7 MB. Turned round, 5 MB
// lasts 41.9 s, so 100 s needs 3 clips. Without a rate the size is left out, but a split by
// megabytes then gives no text at all, as its count depends on the rate.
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
    request.split.mode = c.mode;
    // The row's one number goes into all three fields, so a row need not say which of them its
    // mode reads.
    request.split.clips = c.number;
    request.split.seconds = c.number;
    request.split.megabytes = c.number;
    EXPECT_EQ(JobSummaryText(SummariseJob(request, c.kbps)), c.text) << c.name;
    // The window reads the plan Split would make, and it says the same.
    Job job = PlannedJob();
    // PlannedJob's source lasts 200 s, longer than any range in the table, so the end of the video
    // cuts no case short and both routes see the same range.
    job.markStart = c.start;
    job.markEnd = c.end;
    job.split.mode = c.mode;
    job.split.clips = job.split.seconds = job.split.megabytes = c.number;
    EXPECT_EQ(JobSummaryText(SummarisePlan(MakePlan(job, LookOnly()), c.kbps)), c.text)
        << c.name << " (plan)";
  }
}

// The bounds 0, 10, 20 and 30 snap to 0, 20, 20 and 30, which leaves the middle clip empty and two
// clips to count. The length in the text is still the 10 s asked for, not the 20 s between the
// first clip's key frames.
TEST(JobSummary, AKeyFrameCopysPlanCountsOnlyTheClipsItMakes) {
  Job job = PlannedJob();
  // The job holds its profile as const, so changing the short name takes a copy.
  auto copy = std::make_shared<OutputProfile>(*job.profile);
  std::strcpy(copy->profile_shortname, "generic-original");
  job.profile = copy;
  job.choice.copy_cut = static_cast<int>(CopyCutMode::kKeyFrame);
  job.markEnd = 30;
  job.split.mode = kSplitIntoClips;
  job.split.clips = 3;
  PlanInputs inputs = LookOnly();
  inputs.keyFrameTimes = {0, 20, 30};  // the bounds at 10 and 20 both go to 20
  EXPECT_EQ(JobSummaryText(SummarisePlan(MakePlan(job, inputs), 0)), "2 clips of 00:00:10.0");
}

// The marks are filled by number, not by place: in the main sentence %1 is the count and %2 the
// length, whichever comes first. 25 s cut every 10 s gives 3 clips with a last one of 5 s, and the
// 1.2 MB is the size of a full 10 s clip.
TEST(JobSummary, WordsInAnotherLanguageMayPutTheNumbersInAnotherOrder) {
  SplitRequest request;
  request.markEnd = 25;
  request.split.mode = kSplitEverySeconds;
  request.split.seconds = 10;
  JobSummaryWords words;
  words.many = "%2 je Clip, %1 Clips";
  words.lastDiffers = " (der letzte %1)";
  words.aboutEach = ", je etwa %1 MB";
  EXPECT_EQ(JobSummaryText(SummariseJob(request, 1000), words),
            "00:00:10.0 je Clip, 3 Clips (der letzte 00:00:05.0), je etwa 1.2 MB");
}

TEST(JobSummary, TheRateComesFromTheProfileOrTheSourcesAverage) {
  struct Case {
    const char* name;
    const char* shortname;
    int onlyAudio;
    int videoEntry, audioEntry;  // the shown quality entries
    std::uint64_t sourceBytes;
    double sourceSeconds;
    double kbps;
    const char* command = "";  // the profile's template
  };
  // Video rates 0 ("same as source") and 1500, sound rates 128 and -1 (none).
  // 1 250 000 bytes in 10 s is 1000 kbit/s.
  const Case cases[] = {
      {"video and sound", "generic-mp4", 0, 1, 0, 1250000, 10, 1628},
      {"video, no sound rate", "generic-mp4", 0, 1, 1, 1250000, 10, 1500},
      {"same as source", "generic-mp4", 0, 0, 0, 1250000, 10, 1000},
      {"entry outside the list", "generic-mp4", 0, 99, 0, 1250000, 10, 1000},
      {"a copy keeps the source's rate", "generic-original", 0, 1, 0, 1250000, 10, 1000},
      {"sound only", "generic-mp3", 1, 1, 0, 1250000, 10, 128},
      {"sound only, no rate", "generic-mp3", 1, 1, 1, 1250000, 10, 0},
      {"source over 4 GiB", "generic-mp4", 0, 0, 0, 5000000000, 1000, 40000},
      {"source length unknown", "generic-mp4", 0, 0, 0, 1250000, 0, 0},
      {"source size unknown", "generic-original", 0, 0, 0, 0, 10, 0},
      {"constant quality keeps the source's rate", "modern-h264-mkv", 0, 1, 0, 1250000, 10, 1000,
       "-ovc lavc -lavcopts vcodec=h264:vcrf=23:acodec=aac:abitrate=128"},
  };
  auto profile = std::make_unique<OutputProfile>();
  // Entry 0 of the video list is not set here and counts as 0, "same as source".
  profile->video_bitrate[1] = 1500;
  profile->audio_bitrate[0] = 128;
  profile->audio_bitrate[1] = -1;
  for (const Case& c : cases) {
    // strncpy fills the rest of the field with zeros, so nothing of a longer name from the row
    // before remains. It does not write the last byte, which has to be zero already.
    std::strncpy(profile->profile_shortname, c.shortname, sizeof profile->profile_shortname - 1);
    profile->flag_onlyaudio = c.onlyAudio;
    std::strncpy(profile->command1, c.command, sizeof profile->command1 - 1);
    ProfileChoice choice{};
    choice.video_quality = c.videoEntry;
    choice.audio_quality = c.audioEntry;
    // With both rates known they add up: 1500 + 128 = 1628. Otherwise the source's average serves,
    // as in 5 000 000 000 bytes * 8 / 1000 s = 40 000 kbit/s, a byte count that does not fit in 32
    // bits.
    EXPECT_DOUBLE_EQ(EstimatedKilobitsPerSecond(*profile, choice, c.sourceBytes, c.sourceSeconds),
                     c.kbps)
        << c.name;
  }
}

}  // namespace
}  // namespace quillet
