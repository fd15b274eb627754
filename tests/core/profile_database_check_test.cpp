// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged profile database is told from a sound one.
#include "core/profile_database_check.h"

#include <gtest/gtest.h>

#include <string>

#include "profile_text.h"

namespace quillet {
namespace {

using quillet::testing::ProfileSection;

// Holds FindDatabaseDamage to two promises: an empty string for a sound profile database and a
// telling reason for a damaged one. The sound text has two complete profiles, and nearly every
// damaged case is that text with one edit, so the reason can only come from the edit.
std::string Sound() { return ProfileSection("First", "generic-a") + "\n" + ProfileSection("Second", "disc-vcd"); }

// Changes the first match only, so an edit to a key that both sections hold lands in "First". If
// the piece is absent, find gives npos and replace throws std::out_of_range, so an edit that no
// longer fits the text cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(ProfileDatabaseCheckTest, SoundDatabasesPass) {
  EXPECT_EQ(FindDatabaseDamage(Sound()), "");
  // Comments, blank lines, CR LF line ends and keys the program does not know are fine.
  std::string crlf;
  for (char c : "; profiles\n\n" + Sound() + "extra_key=1\n") {
    if (c == '\n') crlf += '\r';
    if (c != '\0') crlf += c;
  }
  EXPECT_EQ(FindDatabaseDamage(crlf), "");
}

TEST(ProfileDatabaseCheckTest, DamageIsFoundAndSaysWhere) {
  const std::string sound = Sound();
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // a piece of the reason
  };
  const Case cases[] = {
      {"empty", "", "holds no profile"},
      {"blank lines only", "\n\n  \n", "holds no profile"},
      {"cut inside a line", sound.substr(0, sound.size() - 5), "cut short"},
      {"cut after a whole line", sound.substr(0, sound.find("command1") ), "has no key command1"},
      {"byte that is not text", Replaced(sound, "generic-a", std::string("gen\x01ric-a")),
       "line 2 holds a byte (0x01)"},
      {"broken UTF-8", Replaced(sound, "generic-a", std::string("gen\xe9ric")), "(0xE9)"},
      {"flipped key name", Replaced(sound, "flag_psp=", "flag_pqp="), "has no key flag_psp"},
      {"key name with a stray character", Replaced(sound, "video_size=", "video%size="),
       "neither a profile name nor a key"},
      {"key missing", Replaced(sound, "joincmd=\n", ""), "profile \"First\" has no key joincmd"},
      {"number list with a letter", Replaced(sound, "video_width={0,320}", "video_width={0,3x0}"),
       "video_width in profile \"First\" does not parse"},
      {"list without braces", Replaced(sound, "video_codec={", "video_codec=("),
       "video_codec"},
      {"flag not yes or no", Replaced(sound, "flag_onlyaudio=no", "flag_onlyaudio=nq"),
       "flag_onlyaudio"},
      {"section without its bracket", Replaced(sound, "[Second]", "[Second"),
       "not a valid profile name"},
      {"key before any profile", "profile_shortname=x\n" + sound, "outside any profile"},
  };
  for (const Case& c : cases) {
    const std::string damage = FindDatabaseDamage(c.text);
    EXPECT_NE(damage, "") << c.what;
    // Matches a piece of the reason, so the wording around it may change.
    EXPECT_NE(damage.find(c.expected), std::string::npos) << c.what << ": " << damage;
  }
}

}  // namespace
}  // namespace quillet
