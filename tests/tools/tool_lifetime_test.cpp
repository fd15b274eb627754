// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder tool and its ffmpeg end with the window that started them, and ffmpeg ends
// with its tool, also while the CPU share holds ffmpeg stopped. This test process is a
// subreaper, so every orphan comes back to it and "nothing is left" can be checked by
// waiting for all of them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/command_line.h"
#include "protocol/shared_map.h"
#include "protocol/status_block.h"
#include "run_program.h"
#include "temp_folder.h"

extern char** environ;

namespace quillet {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempFolder;

// A DVD encode of a long source: slow enough that ffmpeg is still at work when it is cut off.
constexpr char kTemplate[] =
    "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=6000:vqmin=2:vrc_maxrate=9000:"
    "vrc_buf_size=1835:keyint=18:aspect=4/3:acodec=mp2:abitrate=192 -vf scale=720:480 "
    "-ofps 30000/1001 -oac lavc -srate 48000 -channels 2 -af volume=0 -of mpeg "
    "-mpegopts format=dvd";

class ToolLifetimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    source_ = new TempFolder;
    const testing::RunOutput made = testing::RunCapture(
        {"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "testsrc=duration=120:size=160x120:rate=25", "-f", "lavfi", "-i",
         "sine=frequency=440:duration=120", "-c:v", "mpeg4", "-q:v", "8", "-c:a", "aac",
         source_->File("long.mp4")});
    sourceError_ = made.exitStatus == 0 ? "" : "ffmpeg could not make the source: " + made.err;
  }
  static void TearDownTestSuite() {
    delete source_;
    source_ = nullptr;
  }
  void SetUp() override {
    if (!sourceError_.empty()) GTEST_SKIP() << sourceError_;
  }

  // Forks a stand-in for the window: it keeps the read end of its message pipe, starts the
  // tool with the write end as the record's notify handle, and drains the pipe until the
  // tool has ended (or the window is killed). Returns the window's pid and sets `tool`.
  pid_t StartWindowWithTool(StatusBlock& block, const std::vector<std::string>& argv,
                            pid_t& tool) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t window = ::fork();
    if (window == 0) {
      int messages[2];
      if (::pipe(messages) != 0) ::_exit(1);
      ::fcntl(messages[0], F_SETFD, FD_CLOEXEC);
      block.hwndNotify = static_cast<std::uint32_t>(messages[1]);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      pid_t started = -1;
      if (::posix_spawn(&started, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        started = -1;
      }
      ssize_t ignored = ::write(report[1], &started, sizeof started);
      (void)ignored;
      // Reads the tool's reports until the tool has ended, as the window's wait does.
      char drain[4096];
      while (started > 0 && ::waitpid(started, nullptr, WNOHANG) != started) {
        pollfd reports{messages[0], POLLIN, 0};
        if (::poll(&reports, 1, 50) > 0 && ::read(messages[0], drain, sizeof drain) < 0) break;
      }
      ::_exit(0);
    }
    ::close(report[1]);
    tool = -1;
    if (::read(report[0], &tool, sizeof tool) != sizeof tool) tool = -1;
    ::close(report[0]);
    return window;
  }

  // Reaps every descendant; true when none is left within `limit`.
  static bool AllEnded(std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      const pid_t reaped = ::waitpid(-1, nullptr, WNOHANG);
      if (reaped < 0 && errno == ECHILD) return true;
      if (reaped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static TempFolder* source_;
  static std::string sourceError_;
  TempFolder out;
};

TempFolder* ToolLifetimeTest::source_ = nullptr;
std::string ToolLifetimeTest::sourceError_;

TEST_F(ToolLifetimeTest, NothingOutlivesTheWindowOrTheTool) {
  struct Case {
    const char* what;
    bool killWindow;  // else the tool itself is killed outright
    int cpuUsage;     // 2: ffmpeg is stopped for 30% of every 100 ms
  };
  const Case cases[] = {
      {"window killed", true, 0},
      {"window killed while ffmpeg is held stopped", true, 2},
      {"tool killed", false, 0},
      {"tool killed while ffmpeg is held stopped", false, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string region = "quillet-lifetime-" + std::to_string(::getpid()) + "-" +
                               std::to_string(++n);
    SharedMap map;
    ASSERT_TRUE(map.Open(region));
    StatusBlock& block = *map.Block();
    StoreShared(block.resultCode, kToolFailed);
    StoreShared(block.cpuUsage, c.cpuUsage);
    block.rangeLength = 100.0;
    const std::string output = out.File("clip" + std::to_string(n) + ".mpg");
    std::vector<std::string> argv = {QUILLET_vadu_PATH, "-sfm", region,
                                     source_->File("long.mp4"), "-ss", "0.0", "-endpos", "100.0"};
    for (std::string& word : SplitCommandLine(kTemplate)) argv.push_back(std::move(word));
    argv.insert(argv.end(), {"-o", output});

    pid_t tool = -1;
    const pid_t window = StartWindowWithTool(block, argv, tool);
    ASSERT_GT(window, 0);
    ASSERT_GT(tool, 0);
    // ffmpeg is at work once it has made the clip's file in the tool's part folder (the clip
    // takes its name only when whole).
    const auto writing = [&] {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path(), ignored)) {
        if (entry.is_regular_file(ignored) && entry.path().filename() == "clip" + std::to_string(n) + ".mpg") {
          return true;
        }
      }
      return false;
    };
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!writing() && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(writing()) << "ffmpeg never started";
    ASSERT_FALSE(std::filesystem::exists(output)) << "named before it was whole";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    ::kill(c.killWindow ? window : tool, SIGKILL);
    EXPECT_TRUE(AllEnded(std::chrono::seconds(10))) << "a tool or ffmpeg is still running";
    if (c.killWindow) {
      EXPECT_EQ(LoadShared(block.resultCode), kToolCancelled);
      // Nobody is left to close the record: the tool removed its name.
      const int fd = ::shm_open(SharedObjectName(region).c_str(), O_RDONLY, 0);
      EXPECT_LT(fd, 0) << "the record stayed";
      if (fd >= 0) ::close(fd);
      EXPECT_FALSE(std::filesystem::exists(output)) << "a cut-off clip is no clip";
    }
  }
}

// Every tool meets a missing record the same way: the reason on standard error and an exit
// status of its own, which no run that reached its record can give (2 there means stopped).
TEST(ToolFrameTest, ToolsWithoutAStatusRecordSayWhyAndExitFatally) {
  const struct {
    const char* name;
    const char* path;
  } tools[] = {{"vadu", QUILLET_vadu_PATH},
               {"vcdimage", QUILLET_vcdimage_PATH},
               {"dvdimage", QUILLET_dvdimage_PATH}};
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.name);
    const testing::RunOutput run = testing::RunCapture({tool.path, "-o", "/nonexistent/x"});
    EXPECT_EQ(run.exitStatus, kToolFatal);
    EXPECT_NE(run.err.find(std::string(tool.name) + ": no status record named (-sfm NAME is missing)"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace quillet
