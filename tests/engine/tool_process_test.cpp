// SPDX-License-Identifier: GPL-3.0-or-later
// One tool run on the fake tool: what the tool is given, its progress, its result line, and
// a cancel that does not wait for the tool's consent.
#include "engine/tool_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/command_line.h"
#include "protocol/posted_message.h"
#include "protocol/shared_map.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::TempFolder;

// The tests start the fake tool on a ToolProcess, let it end through Finish or TryFinish, and read
// End() after that. The fixture opens a shared region under a fresh name and Args hands that name
// to the tool with -sfm, so test and tool look at the same block. Through it a test can ask the
// running tool to stop by setting cancelRequest. The result line comes back over a pipe and is
// compared field by field.
class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, the counter the tests within
    // one program: process 812 names its second region quillet-test-812-process-2.
    region_ = "quillet-test-" + std::to_string(getpid()) + "-process-" + std::to_string(++counter);
    ASSERT_TRUE(map_.Open(region_));
    map_.Block()->hwndNotify = kToolPipeDescriptor;
    StoreShared(map_.Block()->resultCode, kToolFailed);
  }

  // Splits the rest as a command line, so a quoted path with a blank in it still arrives as one
  // argument.
  std::vector<std::string> Args(const std::string& rest) const {
    std::vector<std::string> args{FAKE_TOOL_PATH, "-sfm", region_, "in.mpg"};
    for (std::string& arg : SplitCommandLine(rest)) args.push_back(std::move(arg));
    return args;
  }

  TempFolder temp_;
  std::string region_;
  SharedMap map_;
};

TEST_F(ToolProcessTest, TheToolHoldsItsLogItsPipeAndItsResultChannelAndNothingElse) {
  ToolProcess tool;
  ASSERT_TRUE(tool.Start(Args("-fake-progress 1 -fake-wait-cancel"), temp_.File("run.log"), -1));
  // Its one report comes once it has opened (and closed) what it reads at its start.
  pollfd reported{tool.ProgressFd(), POLLIN, 0};
  // A tool that reports nothing makes poll return 0 after a minute, which fails here instead of
  // hanging.
  ASSERT_EQ(poll(&reported, 1, 60000), 1);
  // Linux keeps one link per open descriptor here, readable only while the tool lives; that is why
  // it was started with -fake-wait-cancel.
  const std::string folder = "/proc/" + std::to_string(tool.Pid()) + "/fd/";
  std::map<int, std::string> fds;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    fds[std::stoi(entry.path().filename().string())] =
        std::filesystem::read_symlink(entry.path()).string();
  }
  // Must stop the test on a mismatch: indexing the map below would quietly add an empty entry for
  // a missing descriptor.
  ASSERT_EQ(fds.size(), 5u);
  EXPECT_EQ(fds[0], "/dev/null");
  EXPECT_EQ(fds[1], temp_.File("run.log"));
  EXPECT_EQ(fds[2], temp_.File("run.log"));
  // A pipe's link reads pipe:[inode], so this checks the prefix, and two different texts mean two
  // different pipes.
  EXPECT_EQ(fds[3].rfind("pipe:", 0), 0u) << fds[3];
  EXPECT_EQ(fds[4].rfind("pipe:", 0), 0u) << fds[4];
  EXPECT_NE(fds[3], fds[4]) << "the result channel is no message pipe";
  // Without this request the tool would go on waiting and Finish with it. A tool that stops this
  // way still writes its line.
  StoreShared(map_.Block()->cancelRequest, 1);
  tool.Finish();
  EXPECT_TRUE(tool.End().wroteLine);
  EXPECT_EQ(tool.End().line.result, kToolCancelled);
}

TEST_F(ToolProcessTest, TheEndIsTheToolsResultLineBesideHowItExited) {
  const std::string output = temp_.File("clip 1.avi");
  struct Case {
    std::string options;
    bool wroteLine;
    ToolResultLine line;
  };
  const Case cases[] = {
      {"-o \"" + EscapeQuoted(output) + "\"", true, {kToolDone, "", {output}, false, ""}},
      {"-fake-result 1 -fake-say \"no room for it\"",
       true,
       {kToolFailed, "fake_tool: no room for it", {}, false, ""}},
      {"-fake-result 1 -fake-disk-full", true, {kToolFailed, "fake_tool: result 1", {}, true, ""}},
      {"-cut exact -ss 2.0 -fake-no-exact-from 0",
       true,
       {kToolFailed,
        "vadu: exact cut unavailable: the seam at 2.0 s does not decode cleanly",
        {},
        false,
        "the seam at 2.0 s does not decode cleanly"}},
      // Ends as a killed or crashed tool does: no line; only the exit is known.
      {"-fake-silent-from 0", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ToolProcess tool;
    ASSERT_TRUE(tool.Start(Args(c.options), temp_.File("run.log"), -1));
    tool.Finish();
    const ToolEnd& end = tool.End();
    ASSERT_TRUE(WIFEXITED(end.waitStatus));
    // Failed runs exit with 0 as well; failure shows in the result line, not in the exit status.
    EXPECT_EQ(WEXITSTATUS(end.waitStatus), 0);
    EXPECT_EQ(end.wroteLine, c.wroteLine);
    // In the silent row this compares with a default-made line: without a line from the tool, the
    // fields keep their defaults.
    EXPECT_EQ(end.line.result, c.line.result);
    EXPECT_EQ(end.line.reason, c.line.reason);
    EXPECT_EQ(end.line.files, c.line.files);
    EXPECT_EQ(end.line.retry, c.line.retry);
    EXPECT_EQ(end.line.exactCutUnavailable, c.line.exactCutUnavailable);
    // Keeps one row's output from being there for the next; a missing file is no error to remove.
    std::filesystem::remove(output);
  }
}

TEST_F(ToolProcessTest, ProgressOnAPipeOfItsOwnIsHandedOn) {
  ToolProcess tool;
  ASSERT_TRUE(tool.Start(Args("-fake-progress 3 -fake-kind 2"), "", -1));
  EXPECT_EQ(tool.LogPath(), "");
  std::vector<std::pair<std::uint32_t, std::int64_t>> reports;
  const auto take = [&](std::uint32_t message, std::uint32_t kind, std::int64_t value) {
    EXPECT_EQ(message, WM_TOOL_PROGRESS);
    reports.emplace_back(kind, value);
  };
  while (!tool.TryFinish()) {
    // Wakes on the tool's exit or on a report, and after 50 ms in any case.
    pollfd ready[] = {{tool.PidFd(), POLLIN, 0}, {tool.ProgressFd(), POLLIN, 0}};
    poll(ready, 2, 50);
    tool.HandOnProgress(take);
  }
  // Reports sent between the last round and the exit are still in the pipe once TryFinish has
  // succeeded.
  tool.HandOnProgress(take);
  EXPECT_EQ(reports,
            (std::vector<std::pair<std::uint32_t, std::int64_t>>{{2, 0}, {2, 50}, {2, 100}}));
}

TEST_F(ToolProcessTest, ACancelEndsAToolThatWaitsForever) {
  ToolProcess tool;
  ASSERT_TRUE(tool.Start(Args("-fake-progress 0 -fake-wait-cancel"), "", -1));
  // Has to come before Finish, which would otherwise wait for a tool that does not end by itself.
  tool.Cancel();
  tool.Finish();
  ASSERT_TRUE(WIFSIGNALED(tool.End().waitStatus));
  EXPECT_EQ(WTERMSIG(tool.End().waitStatus), SIGTERM);
  EXPECT_FALSE(tool.End().wroteLine);
}

TEST_F(ToolProcessTest, AToolThatCannotStartSaysWhyAndLeavesNoLog) {
  ToolProcess tool;
  EXPECT_FALSE(tool.Start({temp_.File("missing")}, temp_.File("run.log"), -1));
  // Looks for the start of the system's text for ENOENT, as the folder holds no such program.
  EXPECT_NE(tool.StartError().find("No such file"), std::string::npos) << tool.StartError();
  EXPECT_FALSE(std::filesystem::exists(temp_.File("run.log")));
  EXPECT_EQ(tool.LogPath(), "");
}

}  // namespace
}  // namespace quillet
