// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/output_profile.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::TempFolder;

// These tests follow profile data from its text form to the questions asked of it. Brace lists are
// parsed into fixed arrays of four, a small ini file is loaded into a table whose slots follow the
// requested names, and the short name of a profile then decides its kind. Out-of-range lookups are
// tried at each stage and give an empty text, zero or a null pointer. Entries copies all four
// slots into a vector, so unused slots are compared too and must read as empty.
std::vector<std::string> Entries(const TextList<4>& list) {
  std::vector<std::string> entries;
  for (int k = 0; k < 4; ++k) entries.emplace_back(ListEntry(list, k));
  return entries;
}

TEST(ListSyntaxTest, TextListsKeepEveryCharacterBetweenTheSeparators) {
  struct Case {
    const char* value;
    int result;
    std::vector<std::string> entries;
  } cases[] = {
      {"{Low,Normal,High}", 1, {"Low", "Normal", "High", ""}},
      {"{4:3, 16:9}", 1, {"4:3", " 16:9", "", ""}},
      {"{}", 1, {"", "", "", ""}},
      {"{a,,b}", 1, {"a", "", "b", ""}},
      {"x{1,2}y,3", 1, {"1", "2", "", ""}},
      {"{a{b,c", 1, {"a{b", "c", "", ""}},  // no closing brace: the value's end closes
      {"{a,b,c,d,e,f}", 1, {"a", "b", "c", "d"}},  // past the capacity: dropped
      {"{0123456789012345678901234567890123456789}", 1,
       {"0123456789012345678901234567890", "", "", ""}},  // cut to 31 characters
      {"no list here", 0, {"", "", "", ""}},
      {"", 0, {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    // A fresh zeroed list for each case keeps entries of the previous one from satisfying the
    // comparison.
    TextList<4> list{};
    EXPECT_EQ(ParseTextList(c.value, list), c.result) << c.value;
    EXPECT_EQ(Entries(list), c.entries) << c.value;
  }
}

TEST(ListSyntaxTest, NumberListsReadEachEntrysLeadingNumber) {
  struct Case {
    const char* value;
    std::vector<std::int32_t> numbers;
  } cases[] = {
      {"{128, 256}", {128, 256, 0, 0}},
      {"{12abc,-3}", {12, -3, 0, 0}},
      {"{+5,x,,  -0}", {5, 0, 0, 0}},
      {"{99999999999,-99999999999}", {2147483647, -2147483647 - 1, 0, 0}},
  };
  // Text after the digits is ignored, so "12abc" reads as 12, and an entry without a leading
  // number, such as "x" or an empty one, reads as 0. Values beyond 32 bits stop at the nearest
  // limit: 99999999999 becomes 2147483647.
  for (const auto& c : cases) {
    NumberList<4> list{};
    EXPECT_EQ(ParseNumberList(c.value, list), 1) << c.value;
    EXPECT_EQ(std::vector<std::int32_t>(list, list + 4), c.numbers) << c.value;
  }
  // The sevens would reveal a parser that clears or fills the list before finding out that the
  // value has no braces.
  NumberList<4> untouched{7, 7, 7, 7};
  EXPECT_EQ(ParseNumberList("128,256", untouched), 0);
  EXPECT_EQ(untouched[0], 7);
}

TEST(ListAccessTest, AListEndsAtItsFirstEmptyEntry) {
  TextList<4> list{};
  ParseTextList("{a,,b}", list);
  // Slot 2 does hold "b", but counting stops at the empty slot 1, so the length is 1 and not 3.
  EXPECT_EQ(ListLength(list), 1);
  EXPECT_EQ(ListEntry(list, -1), "");
  EXPECT_EQ(ListEntry(list, 4), "");
  // Index 3 is the last slot. Both neighbours outside the range give 0, which a caller cannot tell
  // from a stored 0.
  NumberList<4> numbers{1, 2, 3, 4};
  EXPECT_EQ(NumberAt(numbers, 3), 4);
  EXPECT_EQ(NumberAt(numbers, 4), 0);
  EXPECT_EQ(NumberAt(numbers, -1), 0);
}

// The first section leaves out video_tvtype and gives command2 no value, so absent and blank keys
// are both covered. The second has values too long for their fields.
constexpr char kFixture[] =
    "[Phone Clip (3GP)]\n"
    "profile_shortname=nokia-3gp\n"
    "file_extname=.3gp\n"
    "video_codec={MPEG4,H263}\n"
    "video_quality={Low,High}\n"
    "video_bitrate={128,384}\n"
    "video_qscale={8,4}\n"
    "video_size={176x144,Custom}\n"
    "video_width={176,1}\n"
    "video_height={144,1}\n"
    "video_frame={15,Same as source}\n"
    "video_aspect={4:3 (Standard)}\n"
    "audio_codec={AAC}\n"
    "audio_quality={Low,High}\n"
    "audio_bitrate={32,64}\n"
    "audio_sample={22050 Hz}\n"
    "flag_onlyaudio=no\n"
    "flag_psp=yesplease\n"
    "command1=\"-ovc lavc -lavcopts vcodec=__video_codec__\"\n"
    "command2=\n"
    "joincmd=join\n"
    "[Bare]\n"
    "FLAG_PSP=Yes\n"
    "profile_shortname=generic-this-short-name-is-far-too-long\n"
    "file_extname=.toolongext\n";

TEST(LoadProfilesTest, ReadsEveryFieldOfANamedSection) {
  TempFolder folder;
  const std::string path = folder.Write("db.ini", kFixture);
  ProfileTable table;
  // The names decide the slots, whatever the sections' own order.
  LoadProfiles(path, {"Bare", "phone clip (3gp)", "Missing"}, table);

  // Slot 1 belongs to the second requested name, although its section comes first in the file.
  const OutputProfile* phone = table.ProfileAt(1);
  ASSERT_NE(phone, nullptr);
  // The section is found despite the different case, and the slot keeps the requested spelling,
  // not the one in the section header.
  EXPECT_STREQ(phone->name, "phone clip (3gp)");
  EXPECT_STREQ(phone->profile_shortname, "nokia-3gp");
  EXPECT_STREQ(phone->file_extname, ".3gp");
  EXPECT_EQ(ListEntry(phone->video_codec, 1), "H263");
  EXPECT_EQ(NumberAt(phone->video_bitrate, 1), 384);
  EXPECT_EQ(NumberAt(phone->video_qscale, 0), 8);
  EXPECT_EQ(ListEntry(phone->video_size, 1), "Custom");
  EXPECT_EQ(NumberAt(phone->video_width, 1), 1);
  EXPECT_EQ(NumberAt(phone->video_height, 0), 144);
  EXPECT_EQ(ListEntry(phone->video_frame, 1), "Same as source");
  EXPECT_EQ(ListEntry(phone->video_aspect, 0), "4:3 (Standard)");
  EXPECT_EQ(ListLength(phone->video_tvtype), 0);
  EXPECT_EQ(ListEntry(phone->audio_codec, 0), "AAC");
  EXPECT_EQ(NumberAt(phone->audio_bitrate, 1), 64);
  EXPECT_EQ(ListEntry(phone->audio_sample, 0), "22050 Hz");
  EXPECT_EQ(phone->flag_onlyaudio, 0);
  EXPECT_EQ(phone->flag_psp, 1);  // "yes" followed by more letters still counts
  // The quotes around the value in the file are not part of the loaded command.
  EXPECT_STREQ(phone->command1, "-ovc lavc -lavcopts vcodec=__video_codec__");
  EXPECT_STREQ(phone->command2, "");
  EXPECT_STREQ(phone->joincmd, "join");

  const OutputProfile* bare = table.ProfileAt(0);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->flag_psp, 0);  // the flag word is case-sensitive
  EXPECT_STREQ(bare->profile_shortname, "generic-this-short-name-is-far-");  // 31 characters
  // An overlong extension is shortened, not refused: ".toolongext" keeps its first 7 characters.
  EXPECT_STREQ(bare->file_extname, ".toolon");
  EXPECT_EQ(ListLength(bare->video_codec), 0);

  const OutputProfile* missing = table.ProfileAt(2);
  // A name without a section still occupies its slot, with the name set and the short name empty.
  // A non-null pointer therefore does not prove that the section was found.
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing->name, "Missing");
  EXPECT_STREQ(missing->profile_shortname, "");
  // Three names were requested, so slots 0 to 2 are filled and 3 is the first index to give null.
  EXPECT_EQ(table.ProfileAt(3), nullptr);
  EXPECT_EQ(table.ProfileAt(-1), nullptr);
  EXPECT_EQ(table.ProfileAt(kMaxProfiles), nullptr);
}

TEST(KindMarkerTest, MarkersAreCaseSensitivePiecesOfTheShortName) {
  OutputProfile profile{};
  struct Case {
    const char* shortname;
    bool original, disc, image, avi;
  } cases[] = {
      {"generic-original", true, false, false, false},
      {"disc-svcdimg", false, true, true, false},
      {"disc-dvd-pal", false, true, false, false},
      {"generic-avi-xvid", false, false, false, true},
      {"generic-AVI", false, false, false, false},
      {"apple-ipod", false, false, false, false},
  };
  for (const auto& c : cases) {
    // Only the short name changes between rounds while the rest of the profile stays zeroed, so
    // the answers can come from nothing else. The kinds may overlap: "disc-svcdimg" is both a disc
    // and a disc image.
    std::snprintf(profile.profile_shortname, sizeof profile.profile_shortname, "%s", c.shortname);
    EXPECT_EQ(IsOriginalProfile(profile), c.original) << c.shortname;
    EXPECT_EQ(IsDiscProfile(profile), c.disc) << c.shortname;
    EXPECT_EQ(IsDiscImageProfile(profile), c.image) << c.shortname;
    EXPECT_EQ(IsAviProfile(profile), c.avi) << c.shortname;
  }
}

TEST(ProfileNameAtTest, OutOfRangeGivesTheEmptyName) {
  const std::vector<std::string> names{"A", "B"};
  EXPECT_EQ(ProfileNameAt(names, 1), "B");
  // Index 2 equals the number of names, the first position past the end.
  EXPECT_EQ(ProfileNameAt(names, 2), "");
  EXPECT_EQ(ProfileNameAt(names, -1), "");
}

}  // namespace
}  // namespace quillet
