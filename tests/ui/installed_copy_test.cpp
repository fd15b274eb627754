// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the build folder installed by root starts for any other user: everything it
// ships is readable by all, and nothing it needs at start-up must be written beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"
#include "temp_folder.h"

namespace quillet::testing {
namespace {

TEST(InstalledCopyTest, RootOwnedCopyStartsForAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to install a copy owned by root";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is missing";
  TempFolder folder;
  // The other user must reach the copy and have a temporary folder of its own.
  ::chmod(folder.path().c_str(), 0755);
  const std::string copy = folder.File("quillet");
  ASSERT_EQ(RunCapture({"cp", "-a", std::string(QUILLET_RUNTIME_DIR) + ".", copy}).exitStatus, 0);
  ASSERT_EQ(RunCapture({"chown", "-R", "root:root", copy}).exitStatus, 0);
  const std::string userTemp = folder.File("tmp");
  const std::string runtime = folder.File("run");
  for (const std::string& own : {userTemp, runtime}) {
    std::filesystem::create_directory(own);
    ::chmod(own.c_str(), 0700);
    ASSERT_EQ(RunCapture({"chown", "nobody", own}).exitStatus, 0);
  }

  // The window runs until the time limit ends it; a refused start ends at once with 1.
  const RunOutput run = RunCapture(
      {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", "-i",
       "QT_QPA_PLATFORM=offscreen", "TMPDIR=" + userTemp, "HOME=" + userTemp,
       "XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + userTemp + "/config",
       "PATH=/usr/bin:/bin", "timeout", "--signal=TERM", "6", copy + "/quillet"});
  EXPECT_NE(run.out.find("start-up done"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(run.err.find("cannot"), std::string::npos) << run.err;
  EXPECT_TRUE(run.exitStatus == 124 || run.exitStatus == 0) << run.exitStatus << run.err;
}

}  // namespace
}  // namespace quillet::testing
