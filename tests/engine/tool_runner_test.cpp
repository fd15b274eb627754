// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tool_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/command_line.h"
#include "engine/message_pump.h"
#include "protocol/shared_map.h"
#include "protocol/status_block.h"
#include "fake_reporter.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::FakeReporter;
using testing::ReadWholeFile;
using testing::RoundPump;
using testing::TempFolder;

using Record = std::pair<std::uint32_t, std::int64_t>;

// Follows records from PostWindowMessage through a MessagePipe to the handlers of a pump, and then
// whole tool runs that depend on that path. A pump round hands each waiting record to the handler
// set for its message number and then runs the window's event hook. ToolRunner launches the fake
// tool and keeps pumping while it waits, so handlers and the hook can act on a running tool. The
// outcome is read from the shared status block after the wait, which is why the block gets its
// failed code before a launch.
TEST(MessagePumpTest, DispatchesWaitingRecordsInOrderToTheirHandlers) {
  FakeReporter window;
  MessagePipe pipe;
  ASSERT_TRUE(pipe.IsOpen());
  RoundPump pump(pipe, [&window] { window.EventRound(); });
  std::vector<Record> progress;
  std::vector<Record> player;
  pump.SetHandler(WM_TOOL_PROGRESS, [&](std::uint32_t w, std::int64_t l) {
    progress.emplace_back(w, l);
  });
  pump.SetHandler(WM_PLAYER_NOTIFY, [&](std::uint32_t w, std::int64_t l) {
    player.emplace_back(w, l);
  });
  // The round hook runs once what is waiting has been dispatched; what it posts waits for
  // the next round.
  window.onEvents = [&] {
    EXPECT_TRUE(PostWindowMessage(pipe.WindowHandle(), WM_TOOL_PROGRESS, 9, 99));
    window.onEvents = nullptr;
  };

  const std::uint32_t handle = pipe.WindowHandle();
  ASSERT_TRUE(PostWindowMessage(handle, WM_TOOL_PROGRESS, 0, 0));
  ASSERT_TRUE(PostWindowMessage(handle, 0x401, 1, 1));  // nobody handles it
  ASSERT_TRUE(PostWindowMessage(handle, WM_PLAYER_NOTIFY, 5, -1));
  // Needs 37 bits, so a value cut to 32 on its way through the pipe would show.
  ASSERT_TRUE(PostWindowMessage(handle, WM_TOOL_PROGRESS, 4, 0x123456789ALL));
  ASSERT_TRUE(PostWindowMessage(handle, WM_TOOL_PROGRESS, 0, 10000));

  pump.PumpMessages();
  EXPECT_EQ(window.eventRounds, 1);
  // The record 9, 99 is missing here although the hook has already posted it: the hook ran after
  // the dispatching of this round.
  EXPECT_EQ(progress, (std::vector<Record>{{0, 0}, {4, 0x123456789ALL}, {0, 10000}}));
  pump.PumpMessages();
  EXPECT_EQ(progress,
            (std::vector<Record>{{0, 0}, {4, 0x123456789ALL}, {0, 10000}, {9, 99}}));
  EXPECT_EQ(player, (std::vector<Record>{{5, -1}}));
  PostedMessage left;
  // Nothing is left, so the record without a handler was taken out of the pipe too instead of
  // blocking those behind it.
  EXPECT_FALSE(pipe.Take(left));
}

TEST(MessagePumpTest, FullPipeDropsRecordsInsteadOfBlocking) {
  FakeReporter window;
  MessagePipe pipe;
  RoundPump pump(pipe, [&window] { window.EventRound(); });
  // Counts the records and also serves as their value, so they carry 0, 1, 2 and so on up to
  // accepted - 1.
  int accepted = 0;
  // Far more than any pipe holds; the loop ends at the first dropped record.
  while (accepted < (1 << 20) &&
         PostWindowMessage(pipe.WindowHandle(), WM_TOOL_PROGRESS, 0, accepted)) {
    ++accepted;
  }
  ASSERT_LT(accepted, 1 << 20) << "the pipe never filled";
  // The value -1 marks this record; had it been queued after all, the count and the last value
  // below would both be off.
  EXPECT_FALSE(PostWindowMessage(pipe.WindowHandle(), WM_TOOL_PROGRESS, 0, -1));

  std::vector<std::int64_t> values;
  pump.SetHandler(WM_TOOL_PROGRESS, [&](std::uint32_t, std::int64_t l) { values.push_back(l); });
  pump.PumpMessages();
  ASSERT_EQ(values.size(), static_cast<std::size_t>(accepted));
  EXPECT_EQ(values.back(), accepted - 1) << "only the overflow was dropped";
  // Emptying the pipe makes room again, so a full pipe does not shut the handle for good.
  EXPECT_TRUE(PostWindowMessage(pipe.WindowHandle(), WM_TOOL_PROGRESS, 0, 0));
}

TEST(PostWindowMessageTest, RefusesHandlesThatAreNotAPipe) {
  TempFolder temp;
  // A regular file opened for writing would accept a plain write, so the refusal must come from a
  // check of what the handle is; the size of 0 below confirms that no byte got in.
  const int file = open(temp.File("log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(PostWindowMessage(static_cast<std::uint32_t>(file), WM_TOOL_PROGRESS, 0, 1));
  close(file);
  EXPECT_EQ(std::filesystem::file_size(temp.File("log")), 0u);
  // Now closed: a stale handle.
  EXPECT_FALSE(PostWindowMessage(static_cast<std::uint32_t>(file), WM_TOOL_PROGRESS, 0, 1));
}

// One window with its pipe, pump and status record, and a runner that logs into a private
// folder; the record is prepared as a job start prepares it.
class ToolRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    region_ = "quillet-test-" + std::to_string(getpid()) + "-runner-" + std::to_string(++counter);
    ASSERT_TRUE(pipe_.IsOpen());
    ASSERT_TRUE(map_.Open(region_));
    // Points into map_, so it is valid only while the region stays open.
    block_ = map_.Block();
    block_->hwndNotify = pipe_.ToolHandle();
    // A tool that ends without storing a code therefore counts as failed.
    block_->resultCode = kToolFailed;
  }

  // Holds the arguments alone; LaunchTool takes the program separately.
  std::string Line(const std::string& rest) const { return " -sfm " + region_ + " " + rest; }

  // Launches the fake tool and waits for it as the split job does.
  int Run(const std::string& rest) {
    const int started = runner_.LaunchTool(FAKE_TOOL_PATH, Line(rest));
    // Waits only after a successful start. Callers compare the returned value with 1 before they
    // look at the block.
    if (started == 1) runner_.WaitForTool(10);
    return started;
  }

  // EscapeQuoted treats the inside only; the surrounding quotes are added here.
  static std::string Quoted(const std::string& path) { return "\"" + EscapeQuoted(path) + "\""; }

  TempFolder temp_;
  FakeReporter window_;
  MessagePipe pipe_;
  // Members are built in the order of their declaration: the pump needs the pipe and the window,
  // and the runner below needs the window, the pump and the folder. Moving one of them up would
  // hand out references to objects not yet built.
  RoundPump pump_{pipe_, [this] { window_.EventRound(); }};
  std::string region_;
  SharedMap map_;
  StatusBlock* block_ = nullptr;
  ToolRunner runner_{window_, pump_, temp_.path()};
};

TEST_F(ToolRunnerTest, ToolThatCannotStartIsReportedOnceAndLeavesNothing) {
  TempFolder programs;
  const std::string notExecutable = programs.Write("vadu", "#!/bin/sh\n");
  // Without an execute bit the system refuses to run the file, even for root.
  ASSERT_EQ(chmod(notExecutable.c_str(), 0644), 0);
  const std::string cases[] = {programs.File("missing"), notExecutable, programs.path()};
  for (const std::string& program : cases) {
    SCOPED_TRACE(program);
    // Cleared for each row, so the size of 1 below counts the reports of this one launch.
    window_.messages.clear();
    EXPECT_EQ(runner_.LaunchTool(program, Line("-o out.avi")), 0);
    ASSERT_EQ(window_.messages.size(), 1u);
    // The text names vadu.exe in all three rows, whatever the path that failed was called.
    EXPECT_EQ(window_.messages[0].text, "Error! Fail to load vadu.exe.");
    EXPECT_EQ(window_.messages[0].caption, "");
    EXPECT_EQ(window_.messages[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(runner_.LastLogPath(), "");

    runner_.WaitForTool(10);  // nothing runs: returns without a pump round
    EXPECT_EQ(window_.eventRounds, 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path())) << "no log of a run that never began";
}

TEST_F(ToolRunnerTest, QuotedPathsArriveAsSingleUnchangedArguments) {
  const std::string input = "C:\\My Videos\\";  // a trailing backslash before the quote
  // Mixes blanks, quotes, a single backslash and a doubled one right before a quote, the places
  // where escaping and splitting can disagree.
  const std::string output = temp_.File("clip \"best\" of\\ 2\\\\\"x.avi");
  const std::string argvFile = temp_.File("argv");
  ASSERT_EQ(Run(Quoted(input) + " -ss 1.5 -endpos 30.0 -ovc lavc -fake-argv " +
                Quoted(argvFile) + " -o " + Quoted(output)),
            1);

  const std::string written = ReadWholeFile(argvFile);
  std::vector<std::string> argv;
  // Each argument in the file ends with a NUL: for a NUL bc NUL the first pass finds end 1 and
  // takes a, the second starts at 2, finds end 4 and takes bc.
  for (std::size_t begin = 0, end; (end = written.find('\0', begin)) != std::string::npos;
       begin = end + 1) {
    argv.push_back(written.substr(begin, end - begin));
  }
  EXPECT_EQ(argv, (std::vector<std::string>{FAKE_TOOL_PATH, "-sfm", region_, input, "-ss", "1.5",
                                            "-endpos", "30.0", "-ovc", "lavc", "-fake-argv",
                                            argvFile, "-o", output}));
  EXPECT_EQ(std::filesystem::file_size(output), 1024u) << "the tool wrote to that very path";
  EXPECT_TRUE(window_.messages.empty());
}

TEST_F(ToolRunnerTest, LogHoldsTheToolsOutputOfEachRun) {
  ASSERT_EQ(Run("\"in.mpg\" -fake-result 1"), 1);
  const std::string first = runner_.LastLogPath();
  ASSERT_EQ(Run("\"in.mpg\" -fake-result 0"), 1);
  const std::string second = runner_.LastLogPath();

  EXPECT_NE(first, second) << "a failed clip's log must survive the next run";
  // The log's name starts with the program's file name after quillet-, and temp_.path() already
  // ends in a slash.
  EXPECT_EQ(first.rfind(temp_.path() + "quillet-fake_tool-", 0), 0u) << first;
  // Read after the second run, so this also shows that the first log was not overwritten.
  EXPECT_NE(ReadWholeFile(first).find("fake_tool: result 1"), std::string::npos);
  EXPECT_NE(ReadWholeFile(second).find("fake_tool: result 0"), std::string::npos);
  // Only the owner may read or write the log; the mask leaves out bits beyond the permissions.
  EXPECT_EQ(std::filesystem::status(second).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ToolRunnerTest, OutcomeIsReadFromTheRecordAfterTheWait) {
  struct Case {
    std::string options;
    double positionBefore;
    std::int32_t resultCode;
    double positionAfter;
  };
  // A finished run moves the position on: 10 + 30 gives 40 from a length in seconds, while with a
  // size limit the tool's own advance counts, 10 + 12.5 = 22.5. A failed run leaves it at 10.
  const Case cases[] = {
      {"-ss 0.0 -endpos 30.0", 10.0, kToolDone, 40.0},
      {"-ss 0.0 -endpos 700mb -fake-advance 12.5", 10.0, kToolDone, 22.5},
      {"-ss 0.0 -endpos 700mb -fake-result 1", 10.0, kToolFailed, 10.0},
      {"-fake-result 99", 0.0, kToolFatal, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The rows share one block; without the reset, kToolDone from the row before could pass for
    // this run's result.
    block_->resultCode = kToolFailed;
    block_->rangePosition = c.positionBefore;
    ASSERT_EQ(Run("\"in.mpg\" " + c.options + " -fake-bytes -1"), 1);
    EXPECT_EQ(LoadShared(block_->resultCode), c.resultCode);
    EXPECT_EQ(block_->rangePosition, c.positionAfter);
  }
}

TEST_F(ToolRunnerTest, ProgressIsDispatchedWhileTheToolRuns) {
  // The tool keeps running until it is cancelled, and only the handler cancels it after
  // the last report: so the reports must arrive during the wait, not after the exit.
  std::vector<Record> reports;
  pump_.SetHandler(WM_TOOL_PROGRESS, [&](std::uint32_t kind, std::int64_t value) {
    reports.emplace_back(kind, value);
    // Ends the wait from within a handler, which works only if the pump runs during WaitForTool.
    if (value == 10000) StoreShared(block_->cancelRequest, 1);
  });
  bool gaveUp = false;  // keeps a broken pump from hanging the test
  window_.onEvents = [&] {
    // A thousand rounds without the last report release the tool, so the test fails at the check
    // of gaveUp.
    if (window_.eventRounds > 1000 && !gaveUp) {
      gaveUp = true;
      StoreShared(block_->cancelRequest, 1);
    }
  };
  ASSERT_EQ(Run("\"in.mpg\" -fake-progress 4 -fake-wait-cancel"), 1);
  EXPECT_FALSE(gaveUp);
  // Four reports spread over 0 to 10000 in thirds, rounded down: 10000 / 3 gives 3333 and 20000 /
  // 3 gives 6666.
  EXPECT_EQ(reports, (std::vector<Record>{{0, 0}, {0, 3333}, {0, 6666}, {0, 10000}}));
  EXPECT_EQ(LoadShared(block_->resultCode), kToolCancelled);
}

TEST_F(ToolRunnerTest, StopDuringAPumpRoundCancelsTheTool) {
  const std::string output = temp_.File("clip1.avi");
  // As the Stop button does when the user confirms, from inside the window's event handling.
  window_.onEvents = [&] { StoreShared(block_->cancelRequest, 1); };
  ASSERT_EQ(Run("\"in.mpg\" -fake-wait-cancel -o " + Quoted(output)), 1);
  EXPECT_EQ(LoadShared(block_->resultCode), kToolCancelled);
  // A cancelled run leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_GE(window_.eventRounds, 1);

  const int rounds = window_.eventRounds;
  runner_.WaitForTool(10);  // already reaped: nothing left to wait for
  // An unchanged count means the second wait returned without a single pump round.
  EXPECT_EQ(window_.eventRounds, rounds);
}

TEST_F(ToolRunnerTest, ToolWithoutItsRegionWritesNoCodeAndSaysWhyInItsLog) {
  const std::string otherRegion = region_ + "-absent";
  // The launch itself succeeds, as the program does start; it fails later, when it looks for its
  // region.
  ASSERT_EQ(runner_.LaunchTool(FAKE_TOOL_PATH, " -sfm " + otherRegion + " \"in.mpg\""), 1);
  runner_.WaitForTool(10);
  // Still the value from SetUp: the tool had no block to write to.
  EXPECT_EQ(LoadShared(block_->resultCode), kToolFailed);
  const std::string log = ReadWholeFile(runner_.LastLogPath());
  EXPECT_NE(log.find("cannot open status region " + otherRegion), std::string::npos) << log;
}

}  // namespace
}  // namespace quillet
