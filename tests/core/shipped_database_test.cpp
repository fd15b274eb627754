// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the profile database the build produced, as the program will read it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_settings.h"
#include "core/database_key.h"
#include "core/maker_groups.h"
#include "core/output_profile.h"
#include "core/profile_database.h"
#include "temp_folder.h"

namespace quillet {
namespace {

// Loads the database from the build's runtime folder with the program's own key and checks its
// content rather than the loading code. The fixture decodes it anew for each test, and the tests
// then walk the table by index. They cover the order of the maker groups, the use of each kind
// marker, and the completeness of every single profile. A failure here usually calls for a change
// to the profile data.
class ShippedDatabaseTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may count on at
  // least one loaded profile.
  void SetUp() override {
    const auto decoded =
        DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp.path(), kDatabaseKey, names, table);
    ASSERT_EQ(decoded.result, ScrambleResult::kDone) << decoded.databasePath;
    // Start-up refuses a database the damage check finds fault with.
    ASSERT_EQ(decoded.damage, "");
    ASSERT_FALSE(names.empty());
  }
  int Count() const { return static_cast<int>(names.size()); }
  // Dereferences without a check, so i must lie between 0 and Count() - 1.
  const OutputProfile& At(int i) const { return *table.ProfileAt(i); }

  quillet::testing::TempFolder temp;
  std::vector<std::string> names;
  ProfileTable table;
};

TEST_F(ShippedDatabaseTest, ProfilesComeGroupByGroupInMakerOrder) {
  int lastGroup = 0;
  std::array<int, kMakerGroups.size()> perGroup{};
  for (int i = 0; i < Count(); ++i) {
    const std::string shortname = At(i).profile_shortname;
    int group = -1;
    int matches = 0;
    for (std::size_t g = 0; g < kMakerGroups.size(); ++g) {
      // The prefix may stand anywhere in the short name, so one holding the prefixes of two makers
      // counts twice and fails below.
      if (shortname.find(kMakerGroups[g].prefix) != std::string::npos) {
        group = static_cast<int>(g);
        ++matches;
      }
    }
    // This has to be fatal: with no match the group stays -1 and would index perGroup out of its
    // bounds.
    ASSERT_EQ(matches, 1) << names[i] << " (" << shortname << ") needs exactly one maker prefix";
    // Group numbers may repeat or rise but not fall: 0, 0, 1 passes, while 0, 1, 0 fails at the
    // third profile.
    EXPECT_GE(group, lastGroup) << names[i] << " stands outside its group";
    lastGroup = group;
    ++perGroup[group];
  }
  for (std::size_t g = 0; g < kMakerGroups.size(); ++g) {
    EXPECT_GT(perGroup[g], 0) << kMakerGroups[g].shownName << " has no profile";
  }
  EXPECT_LE(Count(), kMaxProfiles);
}

TEST_F(ShippedDatabaseTest, EveryKindMarkerIsUsed) {
  for (const char* marker : {kind::kOriginal, kind::kVcd, kind::kDvd, kind::kImage,
                             kind::kVcdImage, kind::kSvcdImage, kind::kDvdImage, kind::kAvi}) {
    bool found = false;
    for (int i = 0; i < Count(); ++i) found = found || HasKindMarker(At(i), marker);
    EXPECT_TRUE(found) << marker;
  }
}

TEST_F(ShippedDatabaseTest, EveryProfileIsComplete) {
  for (int i = 0; i < Count(); ++i) {
    const OutputProfile& p = At(i);
    SCOPED_TRACE(names[i]);
    EXPECT_STRNE(p.profile_shortname, "");
    EXPECT_STRNE(p.command1, "");
    EXPECT_GT(ListLength(p.video_quality), 0);
    EXPECT_GT(ListLength(p.audio_quality), 0);
    EXPECT_GT(ListLength(p.video_size), 0);
    EXPECT_GT(ListLength(p.video_aspect), 0);
    // Profiles that keep the original format are exempt from needing an extension of their own.
    if (!IsOriginalProfile(p)) {
      EXPECT_STRNE(p.file_extname, "");
    }
    // The template is picked by TV standard or codec; the second choice needs a template.
    if (IsDiscProfile(p)) {
      EXPECT_EQ(ListLength(p.video_tvtype), 2);
      EXPECT_STRNE(p.command2, "");
    } else {
      EXPECT_GT(ListLength(p.video_frame), 0);
    }
    if (IsAviProfile(p)) {
      EXPECT_GE(ListLength(p.video_codec), 2);
      EXPECT_STRNE(p.command2, "");
    }
    // Parallel lists: every choice has its numbers (a stream copy has none to give).
    if (IsOriginalProfile(p)) continue;
    for (int k = 0; k < ListLength(p.video_quality); ++k) {
      EXPECT_GT(NumberAt(p.video_bitrate, k), 0) << "video quality " << k;
    }
    for (int k = 0; k < ListLength(p.audio_quality); ++k) {
      EXPECT_GT(NumberAt(p.audio_bitrate, k), 0) << "audio quality " << k;
    }
    for (int k = 0; k < ListLength(p.video_size); ++k) {
      // Width and height must be zero together or not at all: 0 by 0 passes, 320 by 0 does not.
      EXPECT_EQ(NumberAt(p.video_width, k) == 0, NumberAt(p.video_height, k) == 0)
          << "frame size " << k;
    }
  }
}

}  // namespace
}  // namespace quillet
