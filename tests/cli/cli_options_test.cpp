// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace quillet::cli {
namespace {

// Checks the command line parser in three steps: single times, complete command lines that must be
// accepted, and ones that must be refused with a message. Clock forms count up from the right, so
// 01:02:03.250 is 3600 + 120 + 3.25 = 3723.25 seconds. After a colon 60 is out of range, a
// fraction may stand only in the last part, and more than three parts are refused.
TEST(CliOptionsTest, TimesInSecondsOrClockForm) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"12", 12.0},          {"12.5", 12.5},        {"1:02", 62.0},     {"01:02:03.250", 3723.25},
      {"0:00:00", 0.0},      {"", std::nullopt},    {"-3", std::nullopt}, {"1:60", std::nullopt},
      {"1.5:00", std::nullopt}, {"1:2:3:4", std::nullopt}, {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTime(c.text), c.seconds) << c.text;
}

TEST(CliOptionsTest, ReadsEveryOption) {
  CliOptions o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--start", "1:00", "--end", "90", "--every", "30", "--profile",
                            "generic-mp4-h264", "--set", "video-size=2", "--set", "aspect=1", "-o",
                            "/out", "--jobs", "2", "--json", "--cut", "keyframe", "a.mp4", "b.mp4"},
                           o, error))
      << error;
  EXPECT_EQ(o.start, 60.0);
  EXPECT_EQ(o.end, 90.0);
  // One option sets two fields: --every chooses the mode and its number becomes the mode's value.
  EXPECT_EQ(o.mode, kSplitEverySeconds);
  EXPECT_EQ(o.modeValue, 30.0);
  EXPECT_EQ(o.profile, "generic-mp4-h264");
  // Repeated --set options add up in the map instead of replacing each other.
  EXPECT_EQ(o.choices, (std::map<std::string, int>{{"video-size", 2}, {"aspect", 1}}));
  EXPECT_EQ(o.outputFolder, "/out");
  EXPECT_EQ(o.jobs, 2);
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.cut, "keyframe");
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.mp4", "b.mp4"}));

  // The same with the values attached, and seconds with a fraction.
  CliOptions attached;
  // Only the first equals sign parts an option from its value: --set=video-size=2 passes on
  // "video-size=2", which is then split again. In --disc-label= the value is empty but present, so
  // it is accepted.
  ASSERT_TRUE(ParseOptions({"--start=1:00", "--end=90", "--every=2.5", "--profile=generic-mp4-h264",
                            "--set=video-size=2", "--output-folder=/out", "--jobs=2",
                            "--cut=keyframe", "--disc-label=", "a.mp4"},
                           attached, error))
      << error;
  EXPECT_EQ(attached.start, 60.0);
  EXPECT_EQ(attached.end, 90.0);
  EXPECT_EQ(attached.modeValue, 2.5);
  EXPECT_EQ(attached.profile, "generic-mp4-h264");
  EXPECT_EQ(attached.choices, (std::map<std::string, int>{{"video-size", 2}}));
  EXPECT_EQ(attached.outputFolder, "/out");
  EXPECT_EQ(attached.jobs, 2);
  EXPECT_EQ(attached.cut, "keyframe");
  EXPECT_EQ(attached.discLabel, "");

  // What to list needs no file.
  CliOptions listing;
  ASSERT_TRUE(ParseOptions({"--list-choices", "generic-mp4-h264"}, listing, error)) << error;
  EXPECT_EQ(listing.listChoices, "generic-mp4-h264");
  CliOptions version;
  ASSERT_TRUE(ParseOptions({"--version"}, version, error)) << error;
  EXPECT_TRUE(version.version);

  CliOptions defaults;
  // After "--" nothing is read as an option, so a file name may begin with a dash.
  ASSERT_TRUE(ParseOptions({"--", "-odd name.mp4"}, defaults, error));
  // With no mode or profile given, these are the values the parser leaves.
  EXPECT_EQ(defaults.mode, kSplitOneBlock);
  EXPECT_EQ(defaults.profile, "generic-original");
  EXPECT_EQ(defaults.files, std::vector<std::string>{"-odd name.mp4"});
}

TEST(CliOptionsTest, RefusesWhatMakesNoSense) {
  // The "a" stands for a file, so that a case fails for its own reason and not for want of one.
  // The exceptions are the empty line and --list-choices, which lacks its own value.
  const std::vector<std::vector<std::string>> cases = {
      {},                                          // no file
      {"--clips", "3", "--every", "10", "a"},      // two modes
      {"--clips", "0", "a"},                       // outside 1..99
      {"--clips", "100", "a"},
      {"--every-mb", "2049", "a"},
      {"--start", "20", "--end", "10", "a"},       // reversed range
      {"--set", "volume=3", "a"},                  // not one of the six choices
      {"--set", "video-size", "a"},
      {"--cut", "smart", "a"},
      {"--jobs", "0", "a"},
      {"--frobnicate", "a"},
      {"a", "--profile"},                          // a value missing
      {"--every", "0", "a"},                       // no clip of no length
      {"--every", "-2.5", "a"},
      {"--every", "1e9", "a"},
      {"--json=yes", "a"},                         // a switch takes no value
      {"--list-choices"},
  };
  for (const auto& args : cases) {
    // New options for each case, so nothing set by one refused line reaches the next.
    CliOptions o;
    std::string error;
    EXPECT_FALSE(ParseOptions(args, o, error)) << ::testing::PrintToString(args);
    // Refusal alone is not enough: the caller needs a text to show.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace quillet::cli
