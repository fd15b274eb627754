// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/recent_formats.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(RecentFormats, ThePickedProfileComesFirstAndTheOldestGoes) {
  struct Case {
    const char* stored;
    const char* picked;
    const char* expected;
  };
  const Case cases[] = {
      {"", "generic-mp4", "generic-mp4"},
      {"generic-mp4", "apple-ipod", "apple-ipod,generic-mp4"},
      {"apple-ipod,generic-mp4", "generic-mp4", "generic-mp4,apple-ipod"},
      {"a,b,c,d,e", "f", "f,a,b,c,d"},
      {"a,b,c,d,e", "d", "d,a,b,c,e"},
      // A hand-edited list: blanks and repeats go.
      {",a,,a,b,", "c", "c,a,b"},
      // A name that could not be read back whole is not kept.
      {"a", "x,y", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithRecentFormat(c.stored, c.picked), c.expected) << c.stored << " + " << c.picked;
  }
  EXPECT_EQ(RecentFormatNames(",a,,a,b,"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(RecentFormatNames("").empty());
}

}  // namespace
}  // namespace quillet
