// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shutdown_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/system_version.h"
#include "temp_folder.h"

namespace quillet {
namespace {

// Checks which command line is chosen to power off the computer and that it is really started. The
// system version is overridden for the whole process, so TearDown clears it after each test, even
// a failed one.
class ShutdownCommandTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::OverrideSystemMajorVersion(std::nullopt); }
  AppSettings settings;
};

TEST_F(ShutdownCommandTest, SettingWinsOverTheSystemsOwnCommand) {
  struct Case {
    int major;
    const char* setting;
    const char* expected;
  };
  // Version 5 alone gets the other command, with 4 and 6 on either side of it, so a simple "from
  // version" comparison would fail. A command in the settings wins for both.
  const Case cases[] = {
      {6, "", "systemctl poweroff"},
      {4, "", "systemctl poweroff"},
      {5, "", "shutdown -P now"},
      {5, "/usr/bin/true now", "/usr/bin/true now"},
      {6, "/usr/bin/true", "/usr/bin/true"},
  };
  for (const Case& c : cases) {
    platform::OverrideSystemMajorVersion(c.major);
    settings.ShutdownCommand = c.setting;
    EXPECT_EQ(ShutdownCommandLine(settings), c.expected) << c.major << " '" << c.setting << "'";
  }
}

TEST_F(ShutdownCommandTest, RunsTheConfiguredCommandDetached) {
  testing::TempFolder temp;
  const std::string marker = temp.File("powered-off");
  settings.ShutdownCommand = "/usr/bin/touch   " + marker;
  ShutDownComputer(settings);

  // Not waited for by the routine, so give the child a moment.
  for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) {
    // At most 500 waits of 10 ms, so about five seconds before the check fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace quillet
