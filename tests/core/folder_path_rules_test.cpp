// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/folder_path_rules.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "core/start_folder.h"
#include "platform/folders.h"
#include "temp_folder.h"

namespace quillet {
namespace {

// The tests here drive the folder path checker in its two modes, look-only and creating, and
// compare its verdicts with what is really on disk. Name rules are tried first on single
// components, then through whole paths, then with folders being made inside a temporary folder.
// The last test covers the choice between a stored start folder and the home folder. IsDir
// supplies the disk's side of the story: it follows links and answers false for a missing path as
// well as for a plain file.
bool IsDir(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(FolderPathRulesTest, NameComponents) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"clips", true},        {"new folder", true}, {"a.b", true},     {"x", true},
      {"caf\xc3\xa9", true},  {"", false},          {" lead", false},  {"trail ", false},
      {"\ttab", false},       {"tab\t", false},     {".hidden", false}, {"end.", false},
      {"..", false},          {"a\"b", false},      {"a*b", false},    {"a/b", false},
      {"a:b", false},         {"a<b", false},       {"a>b", false},    {"a?b", false},
      {"a\\b", false},        {"a|b", false},
  };
  for (const Case& c : cases) {
    // The quotes in the message make a leading or trailing blank visible when a case fails.
    EXPECT_EQ(IsValidNameComponent(c.name), c.valid) << '"' << c.name << '"';
  }
}

TEST(FolderPathRulesTest, CheckOnlyNeverTouchesTheDisk) {
  // With the leading '/' this makes exactly 259 characters, so the '?' or '/' added below is the
  // 260th and goes unseen. With 257 letters the second '/' is the 259th character and the x is cut
  // off.
  const std::string long258(258, 'a');
  struct Case {
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {"", kFolderPathInvalid},
      {"relative/x", kFolderPathInvalid},
      {"C:\\Videos", kFolderPathInvalid},
      {"/", kFolderPathGood},
      {"/quillet-no-such-folder/clips", kFolderPathGood},  // need not exist to be valid
      {"/Videos/", kFolderPathInvalid},                    // trailing '/'
      {"/a//b", kFolderPathInvalid},                       // empty name inside
      {"//", kFolderPathInvalid},
      {"/a/ b", kFolderPathInvalid},
      {"/a/b.", kFolderPathInvalid},
      {"/a/.b", kFolderPathInvalid},
      {"/a/../b", kFolderPathInvalid},
      {"/tmpdir/bad?name", kFolderPathInvalid},
      // Only 259 characters count: what lies beyond is not looked at, and a cut that ends
      // on '/' leaves an empty last name.
      {"/" + long258 + "?", kFolderPathGood},
      {"/" + long258 + "/", kFolderPathGood},
      {"/" + std::string(257, 'a') + "/x", kFolderPathInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckFolderPath(c.path, true), c.expected) << c.path;
  }
  // The table called a path below this folder good, so its absence now shows that passing true
  // made nothing.
  struct stat info {};
  EXPECT_NE(stat("/quillet-no-such-folder", &info), 0);
}

TEST(FolderPathRulesTest, CreatingModeMakesEveryMissingLevel) {
  testing::TempFolder temp;
  const std::string outer = temp.File("new folder");
  const std::string inner = outer + "/clips";
  EXPECT_EQ(CheckFolderPath(inner, false), kFolderPathGood);
  EXPECT_TRUE(IsDir(outer));
  EXPECT_TRUE(IsDir(inner));
  // Existing levels are fine the second time, and the root always exists.
  EXPECT_EQ(CheckFolderPath(inner, false), kFolderPathGood);
  EXPECT_EQ(CheckFolderPath("/", false), kFolderPathGood);
}

TEST(FolderPathRulesTest, CreatingModeStopsAtTheFirstFailure) {
  testing::TempFolder temp;
  temp.Write("in the way", "a file, not a folder");
  // The name "sub" is valid, so the result is the creation error and not the invalid one: nothing
  // can be made below a plain file.
  EXPECT_EQ(CheckFolderPath(temp.File("in the way/sub"), false), kFolderPathNotCreated);
  EXPECT_FALSE(IsDir(temp.File("in the way/sub")));

  // Levels made before a bad name stay on disk.
  EXPECT_EQ(CheckFolderPath(temp.File("made/bad?name/deeper"), false), kFolderPathInvalid);
  // Names are judged level by level during creation, so an invalid result can still leave new
  // folders behind.
  EXPECT_TRUE(IsDir(temp.File("made")));
  EXPECT_FALSE(IsDir(temp.File("made/bad?name")));
}

TEST(StartFolderTest, ExistingFolderOrHome) {
  testing::TempFolder temp;
  const std::string home = platform::HomeFolder();
  temp.Write("file.avi", "x");
  struct Case {
    std::string stored;
    std::string expected;
  };
  const Case cases[] = {
      {temp.path(), temp.path()},
      {temp.File("missing/"), home},
      {temp.File("file.avi"), home},
      {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", home},
      {"", home},
  };
  // A path that exists but is a file falls back to home just as a missing one does.
  for (const Case& c : cases) {
    EXPECT_EQ(StartFolderFor(c.stored), c.expected) << c.stored;
  }
}

}  // namespace
}  // namespace quillet
