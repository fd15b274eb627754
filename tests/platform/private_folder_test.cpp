// SPDX-License-Identifier: GPL-3.0-or-later
// Where working files go: never a place another user made or can write to.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "platform/private_folder.h"
#include "temp_folder.h"

namespace quillet::platform {
namespace {

using testing::TempFolder;

// Checks which folder PrivateFolder picks, given a runtime folder from the environment and a
// shared temporary folder. A case may plant an unsuitable folder or link at either place, sets or
// removes XDG_RUNTIME_DIR, and then asks for a folder. The answer must pass IsOwnPrivateFolder and
// lie where the case expects it, never at a planted usual name. This guard holds the variable
// changed while it lives and then restores its earlier value or absence, so one test does not
// affect the next.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied before the change below, since setenv and unsetenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the guard,
  // as a string literal does.
  const char* name_;
  std::optional<std::string> saved_;
};

// Must differ from the user running the tests, or kOtherOwner would plant a folder of our own.
constexpr uid_t kOtherUser = 65534;

enum class Squat { kNone, kOpenToOthers, kOtherOwner, kFile };

// Makes `path` the way a squatter would; false when this test cannot (no root for chown).
bool Plant(const std::string& path, Squat squat) {
  switch (squat) {
    case Squat::kNone:
      return true;
    case Squat::kOpenToOthers:
      // The umask can take bits away from the mode given to mkdir, so chmod sets all of 0777
      // afterwards.
      return ::mkdir(path.c_str(), 0777) == 0 && ::chmod(path.c_str(), 0777) == 0;
    case Squat::kOtherOwner:
      // Giving a folder away needs privileges; without them chown fails and the calling test is
      // skipped.
      return ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), kOtherUser, kOtherUser) == 0;
    case Squat::kFile:
      return ::symlink("/etc", path.c_str()) == 0;
  }
  return false;
}

struct Case {
  const char* what;
  bool runtimeSet;
  Squat runtime;     // how the runtime folder itself is set up
  Squat usualName;   // what is found at the usual name in the temporary folder
  bool expectRuntime;
};

class PrivateFolderTest : public ::testing::TestWithParam<Case> {};

TEST_P(PrivateFolderTest, LandsInAFolderOnlyThisUserCanEnter) {
  const Case& c = GetParam();
  TempFolder temp;
  const std::string runtime = temp.path() + "run";
  // For the runtime folder kNone means a proper one with mode 0700, whereas for the usual name it
  // means nothing is there.
  if (c.runtime == Squat::kNone) {
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  } else if (!Plant(runtime, c.runtime)) {
    GTEST_SKIP() << "cannot give a folder to another user here";
  }
  const std::string shared = temp.path() + "shared/";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  const std::string usual = shared + "quillet-" + std::to_string(::geteuid());
  if (!Plant(usual, c.usualName)) GTEST_SKIP() << "cannot give a folder to another user here";

  // When runtimeSet is false the variable is removed even though the folder exists, so only the
  // shared folder can be used.
  ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeSet ? std::optional(runtime) : std::nullopt);
  std::string problem;
  const std::string folder = PrivateFolder(shared, &problem);
  ASSERT_FALSE(folder.empty()) << problem;
  EXPECT_TRUE(IsOwnPrivateFolder(folder)) << folder;
  if (c.expectRuntime) {
    EXPECT_EQ(folder, runtime + "/quillet/");
  } else {
    EXPECT_EQ(folder.rfind(shared, 0), 0u) << folder;
    // With a planted usual name the answer must be some other folder under the shared one; which
    // one is left open.
    if (c.usualName != Squat::kNone) {
      EXPECT_NE(folder, usual + "/");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolderTest,
    ::testing::Values(
        Case{"runtime folder of our own", true, Squat::kNone, Squat::kNone, true},
        Case{"runtime folder open to others", true, Squat::kOpenToOthers, Squat::kNone, false},
        Case{"runtime folder of another user", true, Squat::kOtherOwner, Squat::kNone, false},
        Case{"no runtime folder", false, Squat::kNone, Squat::kNone, false},
        Case{"usual name made by another user", false, Squat::kNone, Squat::kOtherOwner, false},
        Case{"usual name open to others", false, Squat::kNone, Squat::kOpenToOthers, false},
        Case{"usual name a link", false, Squat::kNone, Squat::kFile, false}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        // Test names may hold only letters, digits and underscores, so "usual name a link" becomes
        // "usual_name_a_link".
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(PrivateFolderProblemTest, NoFolderAtAllSaysWhichAndWhy) {
  ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
  std::string problem;
  EXPECT_EQ(PrivateFolder("/nonexistent-quillet-folder/", &problem), "");
  EXPECT_NE(problem.find("/nonexistent-quillet-folder/quillet-"), std::string::npos) << problem;
  EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;

  TempFolder temp;
  const std::string open = temp.path() + "open";
  // Others can enter and read a 0755 folder but not write to it, and that already counts as open.
  ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
  ::chmod(open.c_str(), 0755);
  EXPECT_EQ(PrivateFolderProblem(open), open + " is open to other users (mode 0755)");
}

}  // namespace
}  // namespace quillet::platform
