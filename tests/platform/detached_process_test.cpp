// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/detached_process.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace quillet::platform {
namespace {

using Words = std::vector<std::string>;

// Quotes, dollar signs and semicolons are ordinary characters: "b c" in quotes becomes two words,
// each keeping its one quote mark. Runs of blanks, also at either end, give no empty words.
TEST(DetachedProcessTest, SplitsAtRunsOfBlanksAndTabsWithoutQuoting) {
  struct Case {
    const char* text;
    Words words;
  };
  const Case cases[] = {
      {"systemctl poweroff", {"systemctl", "poweroff"}},
      {"  shutdown\t-P   now ", {"shutdown", "-P", "now"}},
      {"a \"b c\" $HOME;x", {"a", "\"b", "c\"", "$HOME;x"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitOnBlanks(c.text), c.words) << c.text;
}

TEST(DetachedProcessTest, RunsTheProgramWithItsWordsAsTheyAre) {
  testing::TempFolder temp;
  // Shell syntax in a word must reach the program untouched.
  const std::string marker = temp.File("made;$HOME*");
  const int pid = SpawnDetached({"touch", marker});
  ASSERT_GT(pid, 0);
  int status = 0;
  // Works only because the program is a direct child of this process; it also waits until the
  // marker has been made and reaps the child.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(DetachedProcessTest, NothingToRunOrNoSuchProgramFails) {
  testing::TempFolder temp;
  EXPECT_EQ(SpawnDetached({}), -1);
  // A missing program must show in the return value itself, not later as a child's exit status.
  EXPECT_EQ(SpawnDetached({temp.File("no-such-program")}), -1);
}

}  // namespace
}  // namespace quillet::platform
