// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/system_version.h"
#include "protocol/decode_script.h"
#include "temp_folder.h"

namespace quillet {
namespace {

// Each case works in a fresh folder of its own; the current folder and TMPDIR are restored.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // getcwd returns null when the path does not fit the buffer, which fails the setup before any
    // test changes folder.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    // An empty optional records that the variable was not set at all.
    if (tmp) savedTmpdir_ = tmp;
  }

  void TearDown() override {
    // TearDown runs before the members are destroyed, so the process has left the temporary folder
    // by the time folder_ goes away.
    ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
    if (savedTmpdir_) {
      setenv("TMPDIR", savedTmpdir_->c_str(), 1);
    } else {
      // Setting an empty value would not restore the earlier state, since a variable that is set
      // but empty still exists.
      unsetenv("TMPDIR");
    }
  }

  // ftruncate gives the file its length without writing data, so even a huge size costs next to
  // nothing where sparse files are supported. The ASSERT macros require a void function, and a
  // failure leaves only this helper, not the calling test.
  void MakeFile(const std::string& relative, std::size_t size = 0) {
    const std::string path = root_ + relative;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
  }

  void MakeFolder(const std::string& relative) {
    ASSERT_EQ(mkdir((root_ + relative).c_str(), 0700), 0) << relative;
  }

  bool IsFolder(const std::string& relative) {
    struct stat info {};
    return stat((root_ + relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  quillet::testing::TempFolder folder_;
  // Members are initialised in the order they are declared, so folder_ has to stay above this
  // reference.
  const std::string& root_ = folder_.path();  // ends in '/'
  std::string savedCwd_;
  std::optional<std::string> savedTmpdir_;
};

TEST_F(PathsTest, ProgramAndTemporaryFoldersEndInSlash) {
  // The closing '/' is cut off here, so the result can equal root_ only if GetTempFolder puts it
  // back.
  setenv("TMPDIR", root_.substr(0, root_.size() - 1).c_str(), 1);
  EXPECT_EQ(GetTempFolder(), root_);

  const std::string module = GetModuleFolder();
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(module.back(), '/');
  // The test program looks for itself by file name, so renaming the built program means changing
  // this text too.
  EXPECT_EQ(access((module + "paths_test").c_str(), X_OK), 0) << module;

  // Unlike the two folders above, this one has no closing slash, so joining a file name to it
  // needs one added.
  EXPECT_NE(GetSystemFolder().back(), '/');
}

TEST_F(PathsTest, PathAndFolderExistence) {
  MakeFile("file");
  MakeFolder("folder");
  ASSERT_EQ(symlink((root_ + "folder").c_str(), (root_ + "link").c_str()), 0);

  struct Case {
    std::string path;
    bool path_exists;
    bool folder_exists;
  };
  const Case cases[] = {
      {"", false, false},
      {root_ + "file", true, false},
      {root_ + "folder", true, true},
      {root_ + "folder/", true, true},
      {root_ + "link", true, true},
      {root_ + "missing", false, false},
      {root_ + "file/below", false, false},
  };
  // A link to a folder counts as a folder, and a path that runs through a plain file does not
  // exist in either sense.
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.path), c.path_exists) << "'" << c.path << "'";
    EXPECT_EQ(FolderExists(c.path), c.folder_exists) << "'" << c.path << "'";
  }
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A check that works by entering the folder must also return, or relative paths would break
  // afterwards.
  EXPECT_EQ(savedCwd_, cwd);
}

TEST_F(PathsTest, FolderThatCannotBeEnteredDoesNotCount) {
  if (geteuid() == 0) GTEST_SKIP() << "root enters any folder";
  MakeFolder("closed");
  // Mode 0600 lacks the search bit, so the folder cannot be entered even by its owner. Its own
  // existence depends only on access to the parent.
  ASSERT_EQ(chmod((root_ + "closed").c_str(), 0600), 0);
  EXPECT_TRUE(PathExists(root_ + "closed"));
  EXPECT_FALSE(FolderExists(root_ + "closed"));
}

struct CreateCase {
  const char* name;
  const char* file;  // made as a plain file before the call, or nullptr
  std::string path;  // below the case's folder
  bool expected;
  const char* made;  // a folder that must exist afterwards, or nullptr
};

TEST_F(PathsTest, CreateFolderPathMakesEveryMissingFolder) {
  // All cases share one temporary folder and run in this order. Apart from the deliberate repeat
  // of a/b, each uses its own first letter so that leftovers do not interfere.
  const CreateCase cases[] = {
      {"nested", nullptr, "a/b", true, "a/b"},
      {"trailing slash", nullptr, "c/d/", true, "c/d"},
      {"doubled slashes", nullptr, "e//f", true, "e/f"},
      {"already there", nullptr, "a/b", true, "a/b"},  // made by the first case
      {"last is a file", "g", "g", false, nullptr},
      {"middle is a file", "h", "h/i/j", false, nullptr},
      // A name longer than any file system allows fails after the folders before it are made.
      {"earlier folders stay", nullptr, "m/" + std::string(300, 'x') + "/n", false, "m"},
  };
  for (const CreateCase& c : cases) {
    if (c.file) MakeFile(c.file);
    EXPECT_EQ(CreateFolderPath(root_ + c.path), c.expected) << c.name;
    if (c.made) {
      EXPECT_TRUE(IsFolder(c.made)) << c.name;
    }
  }
}

TEST_F(PathsTest, CreateFolderPathEdgeForms) {
  // An empty path asks for no folder at all, and that counts as success.
  EXPECT_TRUE(CreateFolderPath(""));
  EXPECT_TRUE(CreateFolderPath("/"));

  // A relative path grows from the current folder.
  ASSERT_EQ(chdir(root_.c_str()), 0);
  EXPECT_TRUE(CreateFolderPath("rel/sub"));
  EXPECT_TRUE(IsFolder("rel/sub"));
  // The path climbs back out of rel, so the new folder lands beside it, not inside.
  EXPECT_TRUE(CreateFolderPath("./rel/../other"));
  EXPECT_TRUE(IsFolder("other"));
}

TEST_F(PathsTest, FileSizeIsLow32BitsOrAllOnes) {
  MakeFile("empty");
  MakeFile("five", 5);
  // The size is 4294967303 bytes, whose low 32 bits are 7. The one is a size_t because shifting a
  // plain int by 32 places is undefined.
  MakeFile("beyond4g", (std::size_t{1} << 32) + 7);  // sparse: no blocks are written
  MakeFolder("folder");

  struct Case {
    std::string path;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {root_ + "empty", 0},
      {root_ + "five", 5},
      {root_ + "beyond4g", 7},
      {root_ + "missing", 0xFFFFFFFFu},
      {root_ + "folder", 0xFFFFFFFFu},
      {"", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileSize32(c.path), c.expected) << c.path;
}

TEST(PathTextTest, FolderOfPath) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/video/clip.avi", "/video/"},
      {"clip.avi", ""},
      {"", ""},
      {"/", "/"},
      {"/a/b/", "/a/b/"},
      {"rel/clip", "rel/"},
  };
  // Everything up to and including the last '/' is kept, so a file name can be appended directly.
  // Without a slash the result is empty.
  for (const Case& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.expected) << c.path;
}

TEST(PathTextTest, DoubleBackslashes) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {R"(C:\Video\clip.avi)", R"(C:\\Video\\clip.avi)"},
      {R"(\\)", R"(\\\\)"},
      {"/no/backslash", "/no/backslash"},
      {"", ""},
  };
  // In raw strings each backslash stands for itself, so the second case turns two into four.
  for (const Case& c : cases) EXPECT_EQ(DoubleBackslashes(c.path), c.expected) << c.path;
}

TEST(SystemVersionTestsTest, MajorFiveAndSix) {
  struct Case {
    int major;
    bool five;
    bool six;
  };
  const Case cases[] = {{5, true, false}, {6, false, true}, {4, false, false},
                        {7, false, false}};
  for (const Case& c : cases) {
    platform::OverrideSystemMajorVersion(c.major);
    // Each test matches one major version exactly: 7 does not count as 6 or later.
    EXPECT_EQ(IsWindowsMajor5(), c.five) << c.major;
    EXPECT_EQ(IsWindowsMajor6(), c.six) << c.major;
  }
  // The override outlives the loop, so it is reset here to keep the last case's 7 from reaching
  // later tests.
  platform::OverrideSystemMajorVersion(std::nullopt);
}

}  // namespace
}  // namespace quillet
