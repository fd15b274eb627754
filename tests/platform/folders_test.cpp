// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folders.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/system_version.h"
#include "platform/tick_count.h"

namespace quillet::platform {
namespace {

// Puts TMPDIR back the way the process had it, whatever a case did to it.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setenv may invalidate the pointer from getenv. An unset
    // variable leaves saved_ empty, which differs from one set to an empty string.
    if (const char* value = std::getenv("TMPDIR")) saved_ = value;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(TemporaryFolderTest, FollowsTmpdirAndAlwaysEndsInSlash) {
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "/tmp/"},
      {"", "/tmp/"},
      {"/var/scratch", "/var/scratch/"},
      {"/var/scratch/", "/var/scratch/"},
  };
  for (const Case& c : cases) {
    if (c.tmpdir) {
      setenv("TMPDIR", c.tmpdir, 1);
    } else {
      unsetenv("TMPDIR");
    }
    EXPECT_EQ(TemporaryFolder(), c.expected) << "TMPDIR=" << (c.tmpdir ? c.tmpdir : "(unset)");
  }
}

TEST(ExecutableFolderTest, HoldsThisTestProgram) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  // Depends on the test binary being called folders_test; renaming the build target breaks this
  // check.
  EXPECT_EQ(access((folder + "folders_test").c_str(), X_OK), 0) << folder;
}

TEST(SystemVersionTest, OverrideWinsUntilCleared) {
  OverrideSystemMajorVersion(5);
  EXPECT_EQ(SystemMajorVersion(), 5);
  OverrideSystemMajorVersion(6);
  EXPECT_EQ(SystemMajorVersion(), 6);
  // Needed for the check below, and keeps the override from reaching later tests in this process.
  OverrideSystemMajorVersion(std::nullopt);

  // Without an override the answer is the leading number of the kernel release.
  utsname info{};
  ASSERT_EQ(uname(&info), 0);
  const int major = SystemMajorVersion();
  EXPECT_GT(major, 0);
  // Searching backwards from position 0 matches only at the start. Release "6.1.0" with major 6
  // begins with "6."; the dot keeps 6 from matching "61.0".
  EXPECT_EQ(std::string(info.release).rfind(std::to_string(major) + ".", 0), 0u)
      << info.release;
}

std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole seconds and the rest are converted apart: 2 s and 500000000 ns give 2500.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

TEST(TickCountTest, IsMonotonicMillisecondsAndDoesNotGoBack) {
  // Every reading lies between clock readings taken around it; differences are taken modulo
  // 2^32 so the check also holds across a wrap.
  const std::uint64_t before = MonotonicMilliseconds();
  const std::uint32_t first = TickCount32();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::uint32_t second = TickCount32();
  const std::uint64_t after = MonotonicMilliseconds();

  const auto base = static_cast<std::uint32_t>(before);
  const auto window = static_cast<std::uint32_t>(after - before);
  // Unsigned subtraction survives the wrap. With `before` at 4294967290, a first reading of
  // 4294967295 has offset 5, and a second that has wrapped to 2 has offset 8. A reading from
  // before `before` would get an offset near 2^32 and fall outside the window.
  const std::uint32_t firstOffset = first - base;
  const std::uint32_t secondOffset = second - base;
  EXPECT_LE(firstOffset, window);
  EXPECT_LE(secondOffset, window);
  EXPECT_LE(firstOffset, secondOffset);
}

}  // namespace
}  // namespace quillet::platform
