// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/plan_json.h"
#include "temp_folder.h"

namespace quillet {
namespace {

// Checks the plans MakePlan returns: the units' names, ranges, picture counts, tool arguments and
// dependencies. PlanMakerTest starts each test with a 60 s video at 25 fps, marked from 10 to 40 s
// and split into three clips, and the test changes the job or the inputs before it plans. Whether
// a name is taken is answered from a set in memory, while the output folder is a real, empty one.
// Profile makes the output profiles, whose short name decides between encoding, copying and disc
// images.
std::shared_ptr<const OutputProfile> Profile(const char* shortname, const char* extname) {
  auto profile = std::make_shared<OutputProfile>();
  std::snprintf(profile->profile_shortname, sizeof profile->profile_shortname, "%s", shortname);
  std::snprintf(profile->file_extname, sizeof profile->file_extname, "%s", extname);
  std::snprintf(profile->command1, sizeof profile->command1, "-vcodec mpeg4 -b __video_bitrate__");
  return profile;
}

class PlanMakerTest : public ::testing::Test {
 protected:
  PlanMakerTest() {
    job.sourcePath = "/videos/holiday.mp4";
    job.source.durationSeconds = 60.0;
    job.source.frameRate = 25.0;
    job.source.videoWidth = 320;
    job.source.videoHeight = 240;
    job.markStart = 10.0;
    job.markEnd = 40.0;
    job.split.mode = kSplitIntoClips;
    job.split.clips = 3;
    job.profile = Profile("mp4-generic", ".mp4");
    job.outputFolder = out.path();
    job.decodeEngine = 1;
    // The set is looked up at each call, so a name a test inserts later counts in the next plan.
    // The lambda holds this and must not outlive the fixture.
    inputs.nameTaken = [this](const std::string& path) { return taken.count(path) > 0; };
  }

  testing::TempFolder out;
  Job job;
  PlanInputs inputs;
  std::set<std::string> taken;
};

TEST_F(PlanMakerTest, TheSameInputsGiveTheSamePlanAndTouchNothing) {
  // Comparing the written texts compares all that WritePlan stores, without a list of fields to
  // keep up to date here.
  const std::string first = WritePlan(MakePlan(job, inputs));
  EXPECT_EQ(WritePlan(MakePlan(job, inputs)), first);
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
  // Names come from the folder as it is then: one of the job's names taken moves them all.
  taken.insert(out.File("holiday_clip2.mp4"));
  const Plan moved = MakePlan(job, inputs);
  ASSERT_EQ(moved.units.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(moved.units[k].output, out.File("holiday_1_clip" + std::to_string(k) + ".mp4"));
  }
}

TEST_F(PlanMakerTest, EachUnitHasItsRangeInPicturesAndMicroseconds) {
  struct Case {
    int mode;
    double value;
    double start, end;
    std::vector<std::int64_t> startFrames, endFrames;
  };
  // At 25 fps the range starts at frame 250, and 12 s are 300 frames, so the third clip of the
  // second row has only 850 to 1000 left. The end frame is not part of the clip. In the last row
  // 1/75 s is frame 0.33, which goes up to 1.
  const Case cases[] = {
      {kSplitIntoClips, 3, 10.0, 40.0, {250, 500, 750}, {500, 750, 1000}},
      {kSplitEverySeconds, 12, 10.0, 40.0, {250, 550, 850}, {550, 850, 1000}},
      // A third of a frame into the range: the clip starts on the next frame.
      {kSplitOneBlock, 0, 1.0 / 75, 2.0, {1}, {50}},
  };
  for (const Case& c : cases) {
    job.split.mode = c.mode;
    job.split.clips = job.split.seconds = c.value;
    job.markStart = c.start;
    job.markEnd = c.end;
    const Plan plan = MakePlan(job, inputs);
    ASSERT_EQ(plan.units.size(), c.startFrames.size()) << c.mode;
    for (std::size_t k = 0; k < plan.units.size(); ++k) {
      const PlanUnit& unit = plan.units[k];
      EXPECT_EQ(unit.index, static_cast<int>(k));
      EXPECT_EQ(unit.startFrame, c.startFrames[k]) << c.mode << " unit " << k;
      EXPECT_EQ(unit.endFrame, c.endFrames[k]) << c.mode << " unit " << k;
      EXPECT_EQ(unit.pictures, unit.endFrame - unit.startFrame);
      EXPECT_EQ(unit.soundUs, unit.endUs - unit.startUs);
      EXPECT_TRUE(unit.dependsOn.empty());
      // The tool gets the status slot and the unit's own range and name.
      ASSERT_GE(unit.argv.size(), 2u);
      EXPECT_EQ(unit.argv[0], "-sfm");
      EXPECT_EQ(unit.argv[1], kPlanStatusSlot);
      EXPECT_EQ(unit.argv.back(), unit.output);
      const auto ss = std::find(unit.argv.begin(), unit.argv.end(), "-ss");
      ASSERT_NE(ss, unit.argv.end());
      // The argument is decimal text in seconds, so it is rounded to whole microseconds before the
      // comparison.
      EXPECT_EQ(std::llround(std::stod(*(ss + 1)) * 1e6), unit.startUs);
    }
    // The microseconds keep the mark as it was set: 1/75 s gives 13333, although the first
    // picture, frame 1, comes at 40000.
    EXPECT_EQ(plan.units.front().startUs, std::llround(c.start * 1e6));
    EXPECT_EQ(plan.units.back().endUs, std::llround(c.end * 1e6));
  }
}

TEST_F(PlanMakerTest, PicturesAreCountedByTheFramesTimesWhenKnown) {
  // A variable rate: the first second at 10 fps, then 50 fps.
  for (int i = 0; i < 10; ++i) inputs.frameTimes.push_back(i * 0.1);
  // These frames run from 1.00 to 2.98 s. The cut at 1.5 s leaves 25 of them in the first clip,
  // and the frame at 1.5 s itself belongs to the second. An even 25 fps would give about 37
  // pictures to each clip.
  for (int i = 0; i < 100; ++i) inputs.frameTimes.push_back(1.0 + i * 0.02);
  job.markStart = 0.0;
  job.markEnd = 3.0;
  job.split.clips = 2;
  const Plan plan = MakePlan(job, inputs);
  ASSERT_EQ(plan.units.size(), 2u);
  EXPECT_EQ(plan.units[0].pictures, 10 + 25);
  EXPECT_EQ(plan.units[1].pictures, 75);
}

TEST_F(PlanMakerTest, AClipAtAnotherRateHoldsThePicturesOfItsPlayingTime) {
  auto ntsc = std::make_shared<OutputProfile>(*job.profile);
  // The -ofps in the template sets the clip's own rate. 34 pictures last 1.36 s, which at 29.97
  // fps is 40.8 and rounds to 41; 33 last 1.32 s, 39.6, and give 40.
  std::snprintf(ntsc->command1, sizeof ntsc->command1, "-vcodec mpeg1video -ofps 30000/1001");
  job.profile = ntsc;
  job.markStart = 0.0;
  job.markEnd = 4.0;
  job.split.clips = 3;
  const Plan plan = MakePlan(job, inputs);
  ASSERT_EQ(plan.units.size(), 3u);
  // 34, 33 and 33 pictures of 25 fps played at 29.97 fps.
  const std::int64_t expected[] = {41, 40, 40};
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(plan.units[k].pictures, expected[k]) << k;
}

TEST_F(PlanMakerTest, AKeyFrameCopyLeavesOutClipsWithoutAKeyFrameOfTheirOwn) {
  job.profile = Profile("generic-original", ".mp4");
  job.choice.copy_cut = static_cast<int>(CopyCutMode::kKeyFrame);
  job.markStart = 0.0;
  job.markEnd = 30.0;
  ASSERT_TRUE(PlanNeedsKeyFrames(job));
  inputs.keyFrameTimes = {0.0, 20.0, 25.0, 30.0};
  const Plan plan = MakePlan(job, inputs);
  // Bounds 0, 10, 20, 30 snap to 0, 20, 20, 30: the middle clip holds nothing.
  ASSERT_EQ(plan.units.size(), 2u);
  // A unit keeps the number of the clip it was planned as, here 2 for the second unit, but the
  // files are numbered by the units made, so their names have no gap.
  EXPECT_EQ(plan.units[0].clip, 0);
  EXPECT_EQ(plan.units[1].clip, 2);
  EXPECT_EQ(plan.units[0].output, out.File("holiday_clip0.mp4"));
  EXPECT_EQ(plan.units[1].output, out.File("holiday_clip1.mp4"));
  // Pictures are counted between the snapped bounds: the first clip was planned as 10 s but holds
  // the 20 s up to the next key frame.
  EXPECT_EQ(plan.units[0].pictures, 20 * 25);
  EXPECT_EQ(plan.units[1].pictures, 10 * 25);
  // The tool is given the planned range and snaps it itself.
  EXPECT_EQ(plan.units[1].startUs, 20'000'000);
  EXPECT_EQ(plan.units[1].endUs, 30'000'000);
}

TEST_F(PlanMakerTest, ClipsOfASizeAndDiscImagesDependOnTheUnitsBefore) {
  job.split.mode = kSplitEveryMegabytes;
  job.split.megabytes = 5;
  const Plan bySize = MakePlan(job, inputs);
  ASSERT_EQ(bySize.units.size(), 99u);
  EXPECT_FALSE(bySize.units[0].argv.empty());
  EXPECT_TRUE(bySize.units[0].dependsOn.empty());
  // A clip limited by size starts where the one before it stopped, which is known only once that
  // one is made. So the units form a chain, and only the first has its arguments in the plan.
  for (std::size_t k = 1; k < bySize.units.size(); ++k) {
    EXPECT_EQ(bySize.units[k].dependsOn, std::vector<int>{static_cast<int>(k) - 1});
    EXPECT_TRUE(bySize.units[k].argv.empty()) << "its start is not known before";
    EXPECT_EQ(bySize.units[k].sizeLimitMB, 5);
  }

  // The fixture's three clips apply again. The clips come first as units 0 to 2, then their disc
  // images as 3 to 5, each waiting for its own clip alone and naming the same output: unit 4
  // depends on unit 1.
  job.split.mode = kSplitIntoClips;
  job.profile = Profile("vcdimg-pal", ".mpg");
  const Plan discs = MakePlan(job, inputs);
  ASSERT_EQ(discs.units.size(), 6u);
  for (int k = 0; k < 3; ++k) {
    const PlanUnit& disc = discs.units[static_cast<std::size_t>(3 + k)];
    EXPECT_EQ(disc.step, PlanStep::kDiscImage);
    EXPECT_EQ(disc.dependsOn, std::vector<int>{k});
    EXPECT_EQ(disc.output, discs.units[static_cast<std::size_t>(k)].output);
  }
}

}  // namespace
}  // namespace quillet
