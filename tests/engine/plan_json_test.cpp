// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan_json.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/plan_maker.h"

namespace quillet {
namespace {

// A plan with what JSON makes hard: a name that is not UTF-8, quotes and a line break in a
// segment's name, fractions that do not end in decimal, a unit after one it depends on.
Plan SamplePlan() {
  auto profile = std::make_shared<OutputProfile>();
  std::snprintf(profile->profile_shortname, sizeof profile->profile_shortname, "mp4-generic");
  std::snprintf(profile->file_extname, sizeof profile->file_extname, ".mp4");
  std::snprintf(profile->command1, sizeof profile->command1, "-vcodec mpeg4");
  Job job;
  // The byte e9 would open a longer UTF-8 sequence, but the "t" after it cannot continue one, and
  // ff and fe in the output folder occur nowhere in UTF-8. The paths have to come back byte for
  // byte all the same.
  job.sourcePath = "/videos/f\xe9te \"2024\".mp4";
  job.profile = profile;
  job.profileIndex = 7;
  job.source.durationSeconds = 61.3;
  // This rate, like 20/3 and 1/3 below, has no finite decimal form. The writer must give enough
  // digits for the reader to arrive at the very same double.
  job.source.frameRate = 30000.0 / 1001;
  job.markStart = 0.1;
  job.markEnd = 61.3;
  job.split.mode = kSplitEverySeconds;
  job.split.seconds = 20.0 / 3;
  job.split.fractionalSeconds = true;
  job.cutTimes = {1.0 / 3, 12.5};
  // The line break has to be escaped in the text, because the format ends each object with a real
  // one.
  job.segments = {{0.1, 30.2, "Intro \"a\"\nb"}, {30.2, 61.3, ""}};
  job.choice.video_quality = 3;
  job.choice.copy_cut = 1;
  job.outputFolder = "/out/\xff\xfe/";
  job.discLabel = "Disc";
  job.exactCutFallback = ExactCutFallback::kKeyFrame;
  PlanInputs inputs;
  inputs.nameTaken = [](const std::string&) { return false; };
  // The second number comes back as modifiedNs. It is odd and far above 2^53, so a reader that
  // took it through a double would return a different value.
  inputs.source = {123456789, 1700000000123456789};
  Plan plan = MakePlan(job, inputs);
  plan.units.back().dependsOn = {0};
  return plan;
}

// Equal bytes after a second writing show that what was written survived the reading. A field the
// writer left out would go unnoticed that way, so some are also compared directly with the plan.
TEST(PlanJsonTest, ReadingAndWritingAgainGivesTheSameBytes) {
  const Plan plan = SamplePlan();
  ASSERT_GE(plan.units.size(), 2u);
  const std::string text = WritePlan(plan);
  Plan read;
  std::string error;
  ASSERT_TRUE(ReadPlan(text, read, error)) << error;
  EXPECT_EQ(WritePlan(read), text);
  EXPECT_EQ(read.job.sourcePath, plan.job.sourcePath);
  EXPECT_EQ(read.job.outputFolder, plan.job.outputFolder);
  EXPECT_EQ(read.job.segments[0].name, plan.job.segments[0].name);
  EXPECT_EQ(read.job.split.seconds, plan.job.split.seconds);
  EXPECT_EQ(read.profileName, "mp4-generic");
  EXPECT_EQ(read.source.modifiedNs, 1700000000123456789);
  EXPECT_EQ(read.units.back().argv, plan.units.back().argv);
  // Every line is one object of its kind, with the head first.
  EXPECT_EQ(text.rfind("{\"schema\":1,\"kind\":\"plan\",\"units\":", 0), 0u);
  EXPECT_NE(text.find("\n{\"schema\":1,\"kind\":\"unit\",\"index\":0,\"output\":"),
            std::string::npos);
}

TEST(PlanJsonTest, WhatIsNoPlanOfThisSchemaIsRefusedWithItsLine) {
  const std::string text = WritePlan(SamplePlan());
  // The + 1 keeps the line break with its line, so head and unit0 can be joined again into a
  // well-formed text.
  const std::size_t firstEnd = text.find('\n') + 1;
  const std::size_t secondEnd = text.find('\n', firstEnd) + 1;
  const std::string head = text.substr(0, firstEnd);
  const std::string unit0 = text.substr(firstEnd, secondEnd - firstEnd);
  // Changes the first match only, and fails the test when there is none; otherwise a case could
  // run on an undamaged line and prove nothing.
  const auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    const char* error;  // the start of the message
  };
  const Case cases[] = {
      {"", "line 1: not a plan"},
      {"title,start,end\n", "line 1: not a plan"},
      {"{\"type\":\"clip\",\"schema\":1}\n", "line 1: not a plan"},
      {replaced(head, "\"schema\":1", "\"schema\":2") + unit0, "line 1: a plan of schema 2"},
      {replaced(head, "\"markEnd\":", "\"markFin\":"), "line 1: the job lacks \"markEnd\""},
      {head + unit0.substr(0, unit0.size() / 2) + "\n", "line 2: a damaged line"},
      {head + replaced(unit0, "\"schema\":1", "\"schema\":3"), "line 2: a unit of schema 3"},
      {head + replaced(unit0, "\"index\":0", "\"index\":1"), "line 2: unit 1 where unit 0"},
      {head + replaced(unit0, "\"dependsOn\":[]", "\"dependsOn\":[99]"),
       "line 2: the unit depends on a unit the plan does not hold"},
      {head + replaced(unit0, "\"argv\":[", "\"argv\":[7,"), "line 2: the unit lacks \"argv\""},
      {head + head, "line 2: a unit line was expected"},
      {text.substr(0, text.size() - 1), "line "},  // the last line has no end
      {head + unit0, "line 3: the plan is cut short"},
      {text + unit0, "line "},  // more units than announced
  };
  for (const Case& c : cases) {
    Plan plan;
    std::string error;
    EXPECT_FALSE(ReadPlan(c.text, plan, error)) << c.error;
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the expected words.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error << "\nnot: " << c.error;
  }
}

}  // namespace
}  // namespace quillet
