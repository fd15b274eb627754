// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/split_job.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "core/format_text.h"

#include "engine/command_line.h"
#include "protocol/part_folder.h"
#include "platform/captured_run.h"
#include "job_fixture.h"

namespace quillet {
namespace {

using quillet::testing::JobFixture;
using quillet::testing::ProcessEnded;
using quillet::testing::ReadWholeFile;
using quillet::testing::ShownMessage;

// Runs whole split jobs against a fake encoder tool and checks the messages, the clips on disk,
// the tool's arguments and the busy state. UseProfile picks the output format and hands the fake
// tool its behaviour as options, StartSplitting stores the choices and runs the job, and the
// results are read from reporter, driver and record. During a job reporter.onEvents is called,
// which tests use to press Stop or change the source halfway. A changed split setting goes into
// both state and choices. The fixture's own job is three clips of ten seconds, from 10 to 40.
constexpr char kComplete[] = "   Mission complete!    \n";
// Compared as a prefix where the reason and the log path follow it, and as the whole text where no
// tool ran and there is no reason to add.
constexpr char kFailed[] = "Fail to split the video! \n";

// The fake tool writes the argv of its last run, NUL-separated.
std::vector<std::string> ReadArgv(const std::string& path) {
  std::vector<std::string> args;
  const std::string text = ReadWholeFile(path);
  std::size_t start = 0;
  // Each NUL closes one argument and the next starts right after it, so "a\0b\0" gives a and b. An
  // empty argument stays in the list as an empty string; text after the last NUL is not taken.
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    args.push_back(text.substr(start, end - start));
  }
  return args;
}

class SplitJobTest : public JobFixture {};

TEST_F(SplitJobTest, ChecksComeFirstEachWithItsMessage) {
  UseProfile(0, "generic-avi", ".avi", "-fake-result 0");
  // A regular file stands where a folder would have to be, so making the folder below it fails
  // whatever rights the test runs with.
  const std::string fileInTheWay = temp.Write("file", "x") + "/sub/";
  struct Case {
    const char* name;
    std::function<void(SplitterState&)> change;
    // Null where the expected text holds the source path, which is known only at run time; the
    // loop then builds it from kSourceNotFileText.
    const char* message;
  } cases[] = {
      {"no video", [](SplitterState& s) { s.m_strSourcePath.clear(); },
       "Please open a video file at first!"},
      {"video gone", [](SplitterState& s) { std::filesystem::remove(s.m_strSourcePath); },
       nullptr},
      {"video swapped for a FIFO",
       [](SplitterState& s) {
         // The path still exists afterwards but is no regular file, so a mere existence check
         // would pass it. Opening a FIFO for reading can block until a writer comes, which would
         // hang the job.
         std::filesystem::remove(s.m_strSourcePath);
         ::mkfifo(s.m_strSourcePath.c_str(), 0600);
       },
       nullptr},
      {"no folder", [](SplitterState& s) { s.m_strOutputFolder.clear(); },
       "Please select a directory to save the output video files!"},
      {"folder cannot be made", [&](SplitterState& s) { s.m_strOutputFolder = fileInTheWay; },
       "Create output directory failed!\nPlease change a output directory to try again!"},
      {"empty range", [](SplitterState& s) { s.m_dMarkStart = s.m_dMarkEnd = 0; },
       "The marked range is empty, can't split!"},
      {"reversed range", [](SplitterState& s) { s.m_dMarkStart = 50; },
       "The marked range is empty, can't split!"},
      {"sound only", [](SplitterState& s) { s.m_bSoundOnly = 1; },
       "This file holds sound only, no video, so it cannot be made into video clips.\nSelect "
       "\"Original Format (Stream Copy)\" to cut it as it is, or open a video file."},
  };
  for (const auto& c : cases) {
    // Undoes the row before, since rows clear fields of the state and remove or replace the source
    // file. Without it a later row could stop at an earlier row's check.
    ResetState();
    reporter.messages.clear();
    c.change(state);
    StartSplitting();
    ASSERT_EQ(reporter.messages.size(), 1u) << c.name;
    const std::string expected =
        c.message ? c.message : FormatText(kSourceNotFileText, state.m_strSourcePath.c_str());
    EXPECT_EQ(reporter.messages[0].text, expected) << c.name;
    EXPECT_EQ(reporter.messages[0].caption, "Test Splitter");
    // A refused press leaves the preview playing and the output folder empty: the checks run
    // before anything is stopped or written.
    EXPECT_EQ(reporter.playbackStops, 0) << c.name;
    EXPECT_FALSE(reporter.busy);
    EXPECT_TRUE(std::filesystem::is_empty(out.path())) << c.name;
  }
  // Every press stored the window's choices first.
  EXPECT_TRUE(std::filesystem::exists(module.File(kSettingsFileName)));
}

TEST_F(SplitJobTest, PressingSplitDuringAJobOnlyStoresTheSettings) {
  UseProfile(0, "generic-avi", ".avi", "-fake-result 0");
  // Set by hand to look like a running job. The press may still save the settings, but it must
  // neither start a second job nor show a message.
  state.m_bBusy = 1;
  StartSplitting();
  EXPECT_TRUE(reporter.messages.empty());
  EXPECT_TRUE(std::filesystem::exists(module.File(kSettingsFileName)));
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST_F(SplitJobTest, RunsTheToolOncePerClip) {
  // Expected back in the record's cpuUsage below, which shows that the setting reaches the tool
  // through the shared block.
  settings.CPUUsage = 2;
  const std::string argvPath = temp.File("argv");
  // Reports far enough apart that the display does not hold them back as too frequent.
  UseProfile(0, "generic-avi", ".avi",
             "-fake-progress 2 -fake-stamp 210 -fake-argv \"" + argvPath + "\"");
  StartSplitting();

  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
  EXPECT_EQ(reporter.playbackStops, 1);
  EXPECT_EQ(driver.ClipCount(), 3);
  EXPECT_EQ(driver.ClipList(),
            (std::vector<std::string>{out.File("holiday trip_clip0.avi"),
                                      out.File("holiday trip_clip1.avi"),
                                      out.File("holiday trip_clip2.avi")}));
  for (const auto& clip : driver.ClipList()) EXPECT_TRUE(std::filesystem::exists(clip)) << clip;

  const std::vector<std::string> argv = ReadArgv(argvPath);  // the last clip's run
  // Nine at least: the program's name, the seven words compared next and the output path at the
  // end.
  ASSERT_GE(argv.size(), 9u);
  // The record's name differs from run to run, so WithRunName puts RUN in its place. The value
  // after -endpos is a length and not an end time: the third clip starts at 30 and lasts 10
  // seconds.
  EXPECT_EQ(WithRunName(std::vector<std::string>(argv.begin() + 1, argv.begin() + 8)),
            (std::vector<std::string>{"-sfm", "RUN", videos.File("holiday trip.mpg"), "-ss",
                                      "30.000000", "-endpos", "10.000000"}));
  EXPECT_EQ(argv.back(), out.File("holiday trip_clip2.avi"));

  const StatusBlock& block = record.Block();
  EXPECT_EQ(block.jobFlag, 1);
  EXPECT_EQ(block.cpuUsage, 2);
  EXPECT_EQ(block.cancelRequest, 0);
  // The length of the whole marked range, 10 to 40, and not the 10 seconds of the clip that ran
  // last.
  EXPECT_DOUBLE_EQ(block.rangeLength, 30.0);
  EXPECT_EQ(block.hwndNotify, kToolPipeDescriptor);
  EXPECT_FALSE(reporter.reports.empty())
      << "progress from the tool reached the window while it waited";
  EXPECT_FALSE(reporter.busy);
}

TEST_F(SplitJobTest, ACommandThatDoesNotFitIsRefusedBeforeTheJob) {
  const std::string argvLog = temp.File("runs");
  UseProfile(0, "generic-avi", ".avi", "-fake-argv-log \"" + argvLog + "\"");
  // Deep enough that the clip names no longer fit the tool's command line.
  std::string folder = out.path();
  // Eleven levels of 201 characters add over 2200 to the path. Each name stays below the usual
  // limit of 255 and the path below Linux's 4096, so it is the command line check that refuses the
  // job and not the file system.
  for (int i = 0; i < 11; ++i) folder += std::string(200, 'a' + i) + "/";
  state.m_strOutputFolder = choices.outputFolder = folder;
  // Once with clips one after another and once with three at a time, since both ways of running
  // must refuse before a tool starts.
  for (int tools : {1, 3}) {
    SCOPED_TRACE(tools);
    reporter.messages.clear();
    parallelTools = tools;
    StartSplitting();
    ASSERT_EQ(reporter.messages.size(), 1u);
    // Only the start is compared, because the length that follows depends on where the temporary
    // folders lie.
    EXPECT_EQ(reporter.messages[0].text.rfind("The command line for clip 1 would be ", 0), 0u)
        << reporter.messages[0].text;
    EXPECT_FALSE(std::filesystem::exists(argvLog)) << "no tool ran";
    EXPECT_EQ(reporter.jobsStarted, 0);
    // Folders may have been made by now, so the walk goes down through them and objects to regular
    // files alone.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path())) {
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
  }
}

TEST_F(SplitJobTest, ResultCodeChoosesTheMessageAndAFailureSaysWhy) {
  const std::string copyRefused =
      "Doesn't support splitting this video to the output format same as original video.\n"
      "Please select another output format to try again.\n\n";
  // Result and profile alone do not settle the text. The copy profile with result 1 appears three
  // times, and only the tool's line about a codec the container cannot take brings the advice to
  // pick another format.
  struct Case {
    const char* shortname;
    int result;
    std::string toolSays;    // the tool's last log line
    std::string firstLines;  // the kept text; the reason and the log follow it
  } cases[] = {
      {"generic-avi", 1, "ffmpeg: clip.avi: No space left on device", kFailed},
      {"generic-original", 1,
       "Could not find tag for codec hevc in stream #0, codec not currently supported in "
       "container",
       copyRefused},
      // The copy profile's advice only fits a stream the container cannot take.
      {"generic-original", 1, "vadu: cannot run ffmpeg (is the ffmpeg package installed?)",
       kFailed},
      {"generic-original", 1, "ffmpeg: clip.mp4: Permission denied", kFailed},
      {"generic-avi", 2, "", StoppedJobText(0)},
      {"generic-avi", 7, "",
       "Error! The encoder tool ended with a result this program does not know (7)."},
  };
  for (const auto& c : cases) {
    for (int tools : {1, 3}) {
      SCOPED_TRACE(c.toolSays + (tools > 1 ? " (clips at once)" : ""));
      reporter.messages.clear();
      parallelTools = tools;
      // The tool's line goes in quotes so that its spaces do not split it into several arguments.
      // An empty line leaves the option out altogether.
      UseProfile(0, c.shortname, ".avi",
                 "-fake-result " + std::to_string(c.result) +
                     (c.toolSays.empty() ? "" : " -fake-say \"" + c.toolSays + "\""));
      StartSplitting();
      if (c.firstLines.empty()) {
        EXPECT_TRUE(reporter.messages.empty());
      } else if (c.result != 1) {
        // Results 2 and 7 have a text of their own, compared whole: no reason and no log path are
        // added to it.
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.firstLines});
      } else {
        ASSERT_EQ(reporter.messages.size(), 1u);
        const std::string& text = reporter.messages[0].text;
        EXPECT_EQ(text.rfind(c.firstLines, 0), 0u) << text;
        EXPECT_NE(text.find("fake_tool: " + c.toolSays + "\n"), std::string::npos) << text;
        const std::size_t details = text.find("\nDetails: ");
        ASSERT_NE(details, std::string::npos) << text;
        // The marker "\nDetails: " is 10 characters long, so the path starts at details + 10.
        // Subtracting 11 from the length also leaves out the one character that ends the message,
        // which would spoil the file name.
        const std::string log = text.substr(details + 10, text.size() - details - 11);
        EXPECT_TRUE(std::filesystem::exists(log)) << "the failed job's log is kept: " << log;
      }
      // With three tools the other clips may already have been started when the first one fails,
      // so the count is fixed only for one at a time.
      if (tools == 1) {
        EXPECT_EQ(driver.ClipList().size(), 1u) << "stops at the first failure";
      }
      for (const auto& clip : driver.ClipList()) {
        EXPECT_FALSE(std::filesystem::exists(clip)) << "a failed run's file is no clip";
      }
      EXPECT_FALSE(reporter.busy);
    }
  }
}

TEST_F(SplitJobTest, AToolEndingWithoutAResultFailsTheJob) {
  // The first clip succeeds; the second run is killed before it writes its result.
  UseProfile(0, "generic-avi", ".avi", "-fake-silent-from 20");
  // Clips start at 10, 20 and 30, so the option takes effect at the second run, and the third is
  // never started.
  StartSplitting();
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_EQ(reporter.messages[0].text.rfind(kFailed, 0), 0u) << reporter.messages[0].text;
  EXPECT_NE(reporter.messages[0].text.find("The encoder tool ended without a result"),
            std::string::npos)
      << reporter.messages[0].text;
  // The list names clips that were started, not just finished ones: the cut-short clip is in it
  // although its file is gone.
  ASSERT_EQ(driver.ClipList().size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(driver.ClipList()[0]));
  EXPECT_FALSE(std::filesystem::exists(driver.ClipList()[1])) << "the cut-short clip is removed";
  // A killed tool cannot tidy up after itself, so clearing its part folder falls to the job. A
  // name that begins with the prefix gives rfind a result of 0.
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(kPartFolderPrefix, 0), 0u)
        << "the killed tool's part folder is removed: " << entry.path();
  }
}

TEST_F(SplitJobTest, ASourceReplacedOrChangedDuringTheJobStopsIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  };
  const Case cases[] = {
      {"rewritten", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; }},
      {"replaced",
       [](const std::string& path) {
         // Same path but a new file, unlike the row before, which appends to the file that is
         // already there.
         std::filesystem::remove(path);
         std::ofstream(path) << std::string(4096, 'n');
       }},
      {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
      {"swapped for a FIFO",
       [](const std::string& path) {
         // The check made during the job must notice this without opening the path to read, or it
         // could wait for a writer that never comes.
         std::filesystem::remove(path);
         ::mkfifo(path.c_str(), 0600);
       }},
  };
  for (const Case& c : cases) {
    for (int tools : {1, 3}) {
      SCOPED_TRACE(std::string(c.what) + (tools > 1 ? " (clips at once)" : ""));
      ResetState();
      reporter.messages.clear();
      parallelTools = tools;
      for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        std::filesystem::remove(entry.path());
      }
      // A log of its own for each round. The hook takes the log's existence as the sign that a
      // tool has started, so one left from an earlier round would set off the change too early.
      const std::string argvLog = temp.File("runs " + std::string(c.what) + std::to_string(tools));
      UseProfile(0, "generic-avi", ".avi",
                 "-fake-progress 20 -fake-argv-log \"" + argvLog + "\"");
      const std::string source = state.m_strSourcePath;
      // Changed while the first clip is being made.
      bool changed = false;
      // Called while the job waits. The source is changed once, after the job has passed its first
      // checks and a tool has written its arguments, so it is the check during the job that has to
      // find it.
      reporter.onEvents = [&] {
        if (!changed && reporter.busy && std::filesystem::exists(argvLog)) {
          changed = true;
          c.change(source);
        }
      };
      StartSplitting();
      // The hook refers to variables of this round, which are gone once the round ends, so it must
      // not stay set.
      reporter.onEvents = nullptr;
      // Guards against a round that proves nothing: had the job ended before the hook acted, the
      // source would never have been changed.
      ASSERT_TRUE(changed);
      EXPECT_EQ(MessageTexts(),
                std::vector<std::string>{FormatText(kSourceChangedText, source.c_str())});
      if (tools == 1) {
        EXPECT_EQ(driver.ClipList().size(), 1u) << "no clip started after it";
      }
      // The tool itself reports no failure here, yet the clip must go, since its pictures may come
      // from two different states of the source.
      for (const auto& clip : driver.ClipList()) {
        EXPECT_FALSE(std::filesystem::exists(clip)) << "cut from a changed source: " << clip;
      }
      EXPECT_FALSE(reporter.busy);
    }
  }
  parallelTools = 1;
}

TEST_F(SplitJobTest, ASecondSplitIntoTheSameFolderChangesNothingOfTheFirst) {
  UseProfile(0, "generic-avi", ".avi", "-fake-bytes 100");
  StartSplitting();
  // A copy, because the second job fills the driver's list anew.
  const std::vector<std::string> first = driver.ClipList();
  ASSERT_EQ(first.size(), 3u);
  // The user removes the first clip but keeps the others; the next job must not reuse the
  // free first name and write over the rest.
  std::filesystem::remove(first[0]);
  std::vector<std::filesystem::file_time_type> stamps;
  for (std::size_t i = 1; i < first.size(); ++i) stamps.push_back(std::filesystem::last_write_time(first[i]));
  reporter.messages.clear();
  // A different size from the first job's 100 bytes, so a clip written over shows in its size. The
  // time stamps compared below would also give away a rewrite.
  UseProfile(0, "generic-avi", ".avi", "-fake-bytes 200");
  StartSplitting();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
  for (const std::string& clip : driver.ClipList()) {
    // This covers the name freed by the removal too: it is still in first, so a new clip that took
    // it would be found.
    EXPECT_EQ(std::find(first.begin(), first.end(), clip), first.end()) << clip;
  }
  for (std::size_t i = 1; i < first.size(); ++i) {
    EXPECT_EQ(std::filesystem::file_size(first[i]), 100u) << first[i];
    // The stamps were taken from the second clip on, so clip i belongs to stamp i - 1.
    EXPECT_EQ(std::filesystem::last_write_time(first[i]), stamps[i - 1]) << first[i];
  }
}

TEST_F(SplitJobTest, FatalResultEndsTheProgram) {
  UseProfile(0, "generic-avi", ".avi", "-fake-result 99");
  // In the fixture the end of the program arrives as a ProcessEnded exception, so the test can go
  // on and look at the exit code, which is the tool's own result of 99.
  try {
    StartSplitting();
    FAIL() << "the program should have ended";
  } catch (const ProcessEnded& ended) {
    EXPECT_EQ(ended.exitCode, 99);
  }
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Fatal Error! The program must be terminated!"});
}

TEST_F(SplitJobTest, MissingToolIsReportedOnceAndTheWindowIsFreed) {
  UseProfile(0, "generic-avi", ".avi", "-fake-result 0");
  // Taken away after the profile is set up, so that the job gets past its checks and fails only
  // when it tries to start the tool. Three clips are planned, but the message must come once.
  std::filesystem::remove(module.File(kEncoderToolName));
  StartSplitting();
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Error! Fail to load vadu.exe."});
  EXPECT_FALSE(reporter.busy);
}

TEST_F(SplitJobTest, NoClipsPlannedEndsAsAFailure) {
  UseProfile(0, "generic-avi", ".avi", "-fake-result 0");
  state.m_split.clips = 0;
  choices.split.clips = 0;
  StartSplitting();
  // No tool ran, so there is no reason or log to quote and the message is the bare failure text.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kFailed});
  EXPECT_TRUE(driver.ClipList().empty());
}

TEST_F(SplitJobTest, ConfirmedStopSaysWhatWasKept) {
  UseProfile(0, "generic-avi", ".avi", "-fake-wait-cancel");
  bool asked = false;
  // Presses Stop from inside the running job. The flag is set before the call, so a hook call made
  // while the question is being answered does not ask again.
  reporter.onEvents = [&] {
    if (reporter.busy && !asked) {
      asked = true;
      driver.OnStopSplitting();
    }
  };
  StartSplitting();
  ASSERT_EQ(reporter.messages.size(), 2u);
  EXPECT_EQ(reporter.messages[0].text, "\n   Do you really want to cancel the splitting.  \n\n");
  EXPECT_EQ(reporter.messages[0].caption, "Warning");
  EXPECT_EQ(reporter.messages[0].buttons, MessageButtons::kOkCancel);
  // Zero clips kept although the list below holds one: the clip in work counts as started but not
  // as finished.
  EXPECT_EQ(reporter.messages[1].text, StoppedJobText(0));
  EXPECT_EQ(record.Block().resultCode, 2);
  EXPECT_EQ(driver.ClipList().size(), 1u);
  EXPECT_FALSE(reporter.busy);
}

TEST(StoppedJobTextTest, SaysHowManyClipsWereKept) {
  // None, one and several clips each have their own wording, because verb and noun change with the
  // count.
  EXPECT_EQ(StoppedJobText(0), "The splitting was stopped. No clip was finished; the clip that "
                               "was being written was removed.");
  EXPECT_EQ(StoppedJobText(1), "The splitting was stopped. 1 finished clip is kept; the clip "
                               "that was being written was removed.");
  EXPECT_EQ(StoppedJobText(3), "The splitting was stopped. 3 finished clips are kept; the clip "
                               "that was being written was removed.");
}

TEST_F(SplitJobTest, StopAnsweredWithCancelChangesNothing) {
  reporter.answer = MessageAnswer::kCancel;
  // No job has been started here. What matters is that the answer is looked at before the cancel
  // request goes into the record, since a running tool would act on it.
  driver.OnStopSplitting();
  EXPECT_EQ(record.Block().cancelRequest, 0);
}

TEST_F(SplitJobTest, MegabyteModeStopsOnEachOfItsRules) {
  // The limit of 1 MB is 1048576 bytes, so 1047552 is exactly 1024 short and 1047551 one byte
  // more. The tool's advance sets where the next clip starts: 12 seconds in steps of 5 give starts
  // at 0, 5 and 10, which makes three clips.
  struct Case {
    const char* name;
    std::string tool;
    double markEnd;
    std::size_t clips;
  } cases[] = {
      // Clips short of the limit (a container that takes no filler) go on to the range's end.
      {"short clips", "-fake-bytes 1047551 -fake-advance 5", 12, 3},
      // A clip that moves the position nowhere ends the job.
      {"no progress", "-fake-bytes 1048576 -fake-advance 0", 1000, 1},
      // Exactly 1024 bytes short still counts as full; the job goes on to the range's end.
      {"full clips until the end", "-fake-bytes 1047552 -fake-advance 10", 35, 4},
      // The last two seconds get a clip of their own.
      {"two seconds left", "-fake-bytes 1048576 -fake-advance 10", 32, 4},
      {"ends right at the end", "-fake-bytes 1048576 -fake-advance 10", 30, 3},
      {"at most 99 clips", "-fake-bytes 1048576 -fake-advance 0.001", 1000, 99},
  };
  for (const auto& c : cases) {
    reporter.messages.clear();
    UseProfile(0, "generic-mp4", ".mp4", c.tool);
    state.m_split.mode = kSplitEveryMegabytes;
    state.m_split.megabytes = 1.0;
    state.m_dMarkStart = 0;
    state.m_dMarkEnd = c.markEnd;
    choices.split.mode = kSplitEveryMegabytes;
    choices.split.megabytes = 1.0;
    StartSplitting();
    EXPECT_EQ(driver.ClipList().size(), c.clips) << c.name;
    // Holds for every row, also where the position does not move or the 99 clips run out before
    // the range does: these ends count as a finished job.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete}) << c.name;
    for (const auto& clip : driver.ClipList()) std::filesystem::remove(clip);
  }
}

TEST_F(SplitJobTest, AMegabyteLimitTooSmallForTheOutputIsRefusedBeforeAnyTool) {
  const std::string argvLog = temp.File("runs");
  struct Case {
    const char* name;
    const char* shortname;
    const char* extension;
    int videoKbps;
    int audioKbps;
    std::uintmax_t sourceBytes;  // with a source of 10 s
    double megabytes;
    // The smallest whole number of megabytes that the refusal must name. The row next to a refused
    // one runs with just that number where there is one, which pins the limit from both sides.
    int smallest;  // 0: the job runs
  } cases[] = {
      // One second at 8384 kbit/s is about 1 MB, more than a 1 MB limit keeps for it.
      {"mp4 at a disc rate", "generic-mp4-h264", ".mp4", 8000, 384, 4096, 1, 2},
      {"mp4 at a disc rate, at the smallest", "generic-mp4-h264", ".mp4", 8000, 384, 4096, 2, 0},
      {"program stream, packet heads counted", "generic-mpeg2", ".mpg", 8000, 384, 4096, 1, 2},
      {"mp4 at a phone rate", "generic-mp4", ".mp4", 768, 128, 4096, 1, 0},
      // A copy runs at the source's own rate: 30 MB over 10 s.
      {"copy of a 24 Mbit/s source", "generic-original", "", 0, 0, 30000000, 3, 4},
      {"copy of a 24 Mbit/s source, at the smallest", "generic-original", "", 0, 0, 30000000, 4,
       0},
      // Nothing known of the rate: the container alone decides, and any whole MB holds it.
      {"rate not known", "generic-mp4", ".mp4", 0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.messages.clear();
    // The file's existence is what tells whether a tool ran, so the log of the row before must go
    // first.
    std::filesystem::remove(argvLog);
    OutputProfile& p = UseProfile(0, c.shortname, c.extension,
                                  "-fake-bytes 100 -fake-argv-log \"" + argvLog + "\"");
    p.video_bitrate[0] = c.videoKbps;
    p.audio_bitrate[0] = c.audioKbps;
    // Only the size matters, as the fake tool makes the clips. For a copy the rate is size over
    // duration: 30000000 bytes in 10 seconds are 3000000 bytes, or 24 Mbit, each second. A size of
    // 0 leaves that rate unknown.
    std::filesystem::resize_file(state.m_strSourcePath, c.sourceBytes);
    state.m_dDuration = 10.0;
    state.m_split.mode = choices.split.mode = kSplitEveryMegabytes;
    state.m_split.megabytes = choices.split.megabytes = c.megabytes;
    state.m_dMarkStart = 0;
    state.m_dMarkEnd = 10;
    StartSplitting();
    if (c.smallest == 0) {
      EXPECT_TRUE(std::filesystem::exists(argvLog));
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
    } else {
      EXPECT_FALSE(std::filesystem::exists(argvLog)) << "no tool ran";
      EXPECT_EQ(reporter.jobsStarted, 0);
      ASSERT_EQ(reporter.messages.size(), 1u);
      EXPECT_NE(reporter.messages[0].text.find(FormatText("The smallest size that works is %d MB.",
                                                          c.smallest)),
                std::string::npos)
          << reporter.messages[0].text;
    }
    for (const auto& clip : driver.ClipList()) std::filesystem::remove(clip);
    // The counter runs on from row to row, so a row that is allowed to run would otherwise make
    // the next refused row look as if it had started a job.
    reporter.jobsStarted = 0;
  }
}

// More clips than the range has frames would give clips without a picture of their own: the
// job is refused before any tool runs, with the count that fits.
TEST_F(SplitJobTest, MoreClipsThanFramesAreRefusedBeforeAnyTool) {
  const std::string argvLog = temp.File("runs");
  UseProfile(0, "generic-original", "", "-fake-bytes 100 -fake-argv-log \"" + argvLog + "\"");
  // At 20 frames a second the range of 1.8 seconds has 36 frames, far fewer than the 99 clips
  // asked for. The count is not lowered silently: the message names the most that fits.
  state.m_dFrameRate = 20.0;
  state.m_dDuration = 1.8;
  state.m_dMarkStart = 0;
  state.m_dMarkEnd = 1.8;  // 36 frames
  state.m_split.mode = choices.split.mode = kSplitIntoClips;
  state.m_split.clips = choices.split.clips = 99;
  StartSplitting();
  EXPECT_FALSE(std::filesystem::exists(argvLog)) << "no tool ran";
  EXPECT_EQ(reporter.jobsStarted, 0);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The marked range holds only 36 frames: at most 36 clips."});
}

// The runs' -cut words, in order, from a log of the fake tool's argv.
std::vector<std::string> CutWords(const std::string& argvLog) {
  std::vector<std::string> words;
  const std::string text = ReadWholeFile(argvLog);
  // The length of 5 is given because the NUL inside the literal would otherwise end the string.
  // With that NUL in the search, a longer word that begins with -cut does not match. The value
  // starts 5 characters on and ends at the next NUL.
  for (std::size_t at = text.find(std::string("-cut\0", 5)); at != std::string::npos;
       at = text.find(std::string("-cut\0", 5), at + 1)) {
    words.push_back(text.substr(at + 5, text.find('\0', at + 5) - at - 5));
  }
  return words;
}

TEST_F(SplitJobTest, AnExactCutThatCannotBeDoneIsSaidAndKeyFramesOffered) {
  // A real MPEG-1 source: ffprobe reads it, and its pictures are no codec the exact cut
  // encodes again, so the job knows before any tool runs.
  const std::string mpeg1 = videos.File("old.mpg");
  // This needs a working ffmpeg on the machine. It makes one second of a small test picture, 25
  // frames.
  const platform::CapturedRun made = platform::RunCaptured(
      {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc=size=64x48:rate=25:duration=1", "-c:v", "mpeg1video", mpeg1});
  ASSERT_EQ(made.exitStatus, 0) << made.startError << made.err;
  const std::string argvLog = temp.File("runs");
  const char* kBefore =
      "This video cannot be cut exactly: its mpeg1video pictures cannot be encoded again";
  // The fake tool refuses exact cuts from 20 on, which is where the second clip starts, so the
  // seam named is at 20.0 s.
  const char* kByTool =
      "This video cannot be cut exactly: the seam at 20.0 s does not decode cleanly.";
  struct Case {
    const char* name;
    bool knownBefore;  // from the source's facts; else the tool finds it at the second clip
    ExactCutFallback fallback;
    MessageAnswer answer;
    // Shows whether the job began again. In the row where the tool finds it and the user agrees,
    // two exact runs are followed by three key-frame runs: the first clip is made again too, so
    // that one job does not mix the two kinds of cut.
    std::vector<std::string> cuts;  // the -cut word of every tool run
    // 0 is a completed job, 1 a failed one and 2 one stopped by the user, here by answering Cancel
    // to the offer.
    int result;                     // LastResult
    MessageButtons buttons;         // of the first message
    const char* says;               // in the first message
    std::size_t clipsLeft;
  } cases[] = {
      {"asked, OK", true, ExactCutFallback::kAsk, MessageAnswer::kOk,
       {"keyframe", "keyframe", "keyframe"}, 0, MessageButtons::kOkCancel, kBefore, 3},
      {"asked, Cancel", true, ExactCutFallback::kAsk, MessageAnswer::kCancel, {}, 2,
       MessageButtons::kOkCancel, kBefore, 0},
      {"no way of cutting named", true, ExactCutFallback::kKeyFrame, MessageAnswer::kOk,
       {"keyframe", "keyframe", "keyframe"}, 0, MessageButtons::kOk, kBefore, 3},
      {"exact named", true, ExactCutFallback::kRefuse, MessageAnswer::kOk, {}, 1,
       MessageButtons::kOk, kBefore, 0},
      // The tool finds it at the second clip: the first, cut exactly, goes with the rest
      // unless the job ends there.
      {"tool finds it, OK", false, ExactCutFallback::kAsk, MessageAnswer::kOk,
       {"exact", "exact", "keyframe", "keyframe", "keyframe"}, 0, MessageButtons::kOkCancel,
       kByTool, 3},
      {"tool finds it, Cancel", false, ExactCutFallback::kAsk, MessageAnswer::kCancel,
       {"exact", "exact"}, 2, MessageButtons::kOkCancel, kByTool, 0},
      {"tool finds it, exact named", false, ExactCutFallback::kRefuse, MessageAnswer::kOk,
       {"exact", "exact"}, 1, MessageButtons::kOk,
       "exact cut unavailable: the seam at 20.0 s does not decode cleanly", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.messages.clear();
    reporter.clips.clear();
    reporter.answer = c.answer;
    std::filesystem::remove(argvLog);
    // Emptied for each row, because the files in it are counted below.
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directories(out.path());
    UseProfile(0, "generic-original", ".mpg",
               "-fake-no-exact-from 20 -fake-argv-log \"" + argvLog + "\"");
    if (c.knownBefore) state.m_strSourcePath = mpeg1;
    // These steps take the place of StartSplitting, since the fallback has to be set on the job
    // itself, after CurrentJob builds it and before the driver runs it.
    SaveWindowChoices(choices, settings, table, module.File(kSettingsFileName));
    job = CurrentJob();
    job.parallelTools = parallelTools;
    job.exactCutFallback = c.fallback;
    driver.Run(job);
    // Puts the ordinary source back, so a row where the tool finds the problem does not start from
    // the MPEG-1 file.
    state.m_strSourcePath = videos.File("holiday trip.mpg");

    EXPECT_EQ(CutWords(argvLog), c.cuts);
    EXPECT_EQ(driver.LastResult(), c.result);
    ASSERT_FALSE(reporter.messages.empty());
    const ShownMessage& first = reporter.messages[0];
    EXPECT_EQ(first.buttons, c.buttons);
    EXPECT_NE(first.text.find(c.says), std::string::npos) << first.text;
    if (c.result == 0) {
      // The last message and not the only one: the warning or the question about key frames came
      // before it.
      EXPECT_EQ(reporter.messages.back().text, kComplete);
    } else if (c.result == 2) {
      EXPECT_EQ(reporter.messages.size(), 1u) << "nothing more after Cancel";
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, c.clipsLeft) << "no exactly cut clip is left beside key-frame ones";
    // The job's result names exactly the clips on disk, each once.
    std::set<std::string> reported;
    for (const ClipReport& clip : reporter.clips) {
      EXPECT_TRUE(std::filesystem::exists(clip.path)) << clip.path;
      reported.insert(clip.path);
    }
    EXPECT_EQ(reported.size(), c.clipsLeft);
    // Set and list are both compared with the count: a clip reported twice would leave the set
    // right and the list too long, as could happen when the first clip is made a second time under
    // key frames.
    EXPECT_EQ(reporter.clips.size(), c.clipsLeft);
    EXPECT_FALSE(reporter.busy);
  }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

using quillet::testing::JobFixture;

class ParallelClipsTest : public JobFixture {};

TEST_F(ParallelClipsTest, ClipsRunAtOnceEachOnItsOwnRecord) {
  const std::string argvLog = temp.File("runs");
  UseProfile(0, "generic-avi", ".avi", "-fake-progress 4 -fake-argv-log \"" + argvLog + "\"");
  // As many tools as there are clips, so that all three can run at the same time.
  parallelTools = 3;
  StartSplitting();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"   Mission complete!    \n"});
  ASSERT_EQ(driver.ClipList().size(), 3u);
  for (const auto& clip : driver.ClipList()) EXPECT_TRUE(std::filesystem::exists(clip)) << clip;
  EXPECT_EQ(reporter.clips.size(), 3u);
  // Three runs, three different record names.
  std::set<std::string> names;
  const std::string text = ReadWholeFile(argvLog);
  for (std::size_t at = text.find("-sfm"); at != std::string::npos; at = text.find("-sfm", at + 1)) {
    // The name follows -sfm and its NUL, 5 characters on, and ends at the next NUL. Two tools on
    // one record would leave fewer than three names in the set.
    names.insert(text.substr(at + 5, text.find('\0', at + 5) - at - 5));
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(reporter.clipCountShown, 3);
  // The tools share the cores: each decodes on its share, never on none.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string threads = std::string("-threads") + '\0' + std::to_string(std::max(1, cores / 3));
  std::size_t told = 0;
  for (std::size_t at = text.find(threads); at != std::string::npos; at = text.find(threads, at + 1))
    ++told;
  EXPECT_EQ(told, 3u) << "every run is told its decoder threads";

  // One tool at a time keeps the decoder's own choice.
  std::filesystem::remove(argvLog);
  parallelTools = 1;
  StartSplitting();
  EXPECT_EQ(ReadWholeFile(argvLog).find("-threads"), std::string::npos);
}

TEST_F(ParallelClipsTest, StopStopsEveryRunningClip) {
  UseProfile(0, "generic-avi", ".avi", "-fake-wait-cancel");
  parallelTools = 3;
  bool asked = false;
  reporter.onEvents = [&] {
    // Waits until all three clips have been started. An earlier Stop would leave some of them
    // unstarted and not show that each running tool gets the request.
    if (reporter.busy && !asked && driver.ClipList().size() == 3) {
      asked = true;
      driver.OnStopSplitting();
    }
  };
  StartSplitting();
  EXPECT_TRUE(asked);
  // One question and one closing message, however many tools were running. No clip was finished,
  // so the count in the text is 0.
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{kStopQuestionText, StoppedJobText(0)}));
  EXPECT_EQ(driver.LastResult(), 2);
  EXPECT_FALSE(reporter.busy);
}

TEST_F(ParallelClipsTest, MegabyteClipsStayOneAfterAnother) {
  UseProfile(0, "generic-mp4", ".mp4", "-fake-bytes 1048576 -fake-advance 10");
  // Four tools are allowed but cannot be used here: where a clip starts is known only when the one
  // before it has reached its size.
  parallelTools = 4;
  state.m_split.mode = choices.split.mode = kSplitEveryMegabytes;
  state.m_split.megabytes = choices.split.megabytes = 1.0;
  state.m_dMarkStart = 0;
  state.m_dMarkEnd = 32;
  StartSplitting();
  // Each clip started where the last one ended; the last takes the two seconds left.
  EXPECT_EQ(driver.ClipList().size(), 4u);
  std::vector<double> starts;
  for (const ClipReport& clip : reporter.clips) starts.push_back(clip.startSeconds);
  // Reports come in the order of the clips. Had any two run at once, the second could not have
  // known its start, and these values would not line up ten seconds apart.
  EXPECT_EQ(starts, (std::vector<double>{0.0, 10.0, 20.0, 30.0}));
}

}  // namespace
}  // namespace quillet
