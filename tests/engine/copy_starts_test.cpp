// SPDX-License-Identifier: GPL-3.0-or-later
// Which clips an exact cut encodes again whole, told before the job from where it can copy.
#include "engine/copy_starts.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(CopyStartsTest, AClipWithoutTwoCopyStartsIsEncodedAgainWhole) {
  // Copy starts every 2 s of a 10 s file.
  const std::vector<double> starts = {0, 2, 4, 6, 8};
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> clips;
    std::vector<int> whole;
  };
  const Case cases[] = {
      {"clips holding a whole group copy it", {{0, 5}, {5, 10}}, {}},
      {"a clip between two starts has none of its own", {{2.5, 3.5}}, {0}},
      {"one start and the clip ends before the next", {{1, 3}}, {0}},
      {"one start and the clip runs to the file's end", {{7, 10}}, {}},
      {"a start on the clip's end is the next clip's", {{2.5, 4}, {4, 6.5}}, {0}},
      {"every second of the file", {{0, 1}, {1, 2}, {2, 3}}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WhollyEncodedClips(c.clips, starts, 10.0), c.whole);
  }
  EXPECT_EQ(WhollyEncodedClips({{0, 10}}, {}, 10.0), std::vector<int>{0})
      << "a file with no copy start is encoded again whole";
}

}  // namespace
}  // namespace quillet
