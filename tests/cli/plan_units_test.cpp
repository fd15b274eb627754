// SPDX-License-Identifier: GPL-3.0-or-later
// quillet-split --plan and --from-plan end to end: a plan makes nothing, each unit made on
// its own holds the frames of the one-run job's clip, a unit is never made twice, and what
// is at a unit's name without being its clip is kept.
#include <sys/stat.h>
#include <fcntl.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_verifier.h"
#include "numbered_media.h"
#include "run_program.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::RunOutput;
using testing::TempFolder;

// Splits the text at newlines and parses each line as JSON. Empty lines are dropped, so an index
// into the result counts only lines with content. A last line without a newline is still read.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // When no newline is left, end is npos and the count end - at is huge, but substr stops at the
    // end of the text.
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// The numbers read back from the decoded pictures, in the order the report lists them. The check
// is an EXPECT because a function that returns a value cannot use ASSERT; the caller goes on with
// whatever frames were found.
std::vector<int> FrameNumbers(const std::string& clip) {
  const testing::ClipReport report = testing::VerifyClip(clip);
  EXPECT_TRUE(report.readable) << clip << ": " << report.error;
  std::vector<int> numbers;
  for (const testing::DecodedFrame& frame : report.frames) numbers.push_back(frame.index);
  return numbers;
}

class PlanUnitsTest : public ::testing::Test {
 protected:
  // Encoding the numbered video is done once for the whole suite; SetUp then copies it for each
  // test.
  static void SetUpTestSuite() {
    media_ = new TempFolder;
    testing::NumberedSource numbered = testing::StandardSources().front();
    numbered.name = "numbered.mp4";
    std::string error;
    if (!testing::MakeNumberedSource(numbered, media_->File(numbered.name), error)) {
      ADD_FAILURE() << error;
    }
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    for (const char* folder : {"run", "tmp", "out", "whole"}) {
      ::mkdir(temp_.File(folder).c_str(), 0700);
    }
    // The plan's source is a file of this test's own, so it may be changed.
    std::filesystem::copy_file(media_->File("numbered.mp4"), source_);
  }

  // Runs the program to its end, gathering both streams. Poll hands over lines without their
  // newline, so one is put back, which lets Lines() split the output again. If the start fails,
  // the failure is already recorded and a default result comes back.
  RunOutput Split(std::vector<std::string> args) {
    args.insert(args.begin(), QUILLET_RUNTIME_DIR "quillet-split");
    RunOutput result;
    tools::ChildProcess child;
    std::string error;
    if (!Start(child, args)) return result;
    while (child.Poll(1000, [&](tools::ChildProcess::Stream s, std::string_view line) {
      (s == tools::ChildProcess::kStdout ? result.out : result.err).append(line).append("\n");
    })) {}
    result.exitStatus = child.Wait();
    return result;
  }

  // Starts without waiting, for tests that need two units at once or must act while one runs. Both
  // environment folders lie in this test's own temporary folder.
  bool Start(tools::ChildProcess& child, const std::vector<std::string>& args) {
    std::string error;
    if (child.Start(args, {"XDG_RUNTIME_DIR=" + temp_.File("run"), "TMPDIR=" + temp_.File("tmp")},
                    error)) {
      return true;
    }
    ADD_FAILURE() << error;
    return false;
  }

  // The plan of three clips into out/, written to plan.jsonl; its lines.
  std::vector<nlohmann::json> WritePlan() {
    const RunOutput made = Split({"--plan", "--clips", "3", "-o", out_, source_});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    // The output is saved just as printed, so RunUnit reads the same text that the returned lines
    // were parsed from.
    temp_.Write("plan.jsonl", made.out);
    return Lines(made.out);
  }

  // Reads plan.jsonl, so WritePlan must have run first in the same test.
  RunOutput RunUnit(int index, bool json = false) {
    std::vector<std::string> args = {"--from-plan", temp_.File("plan.jsonl"), "--index",
                                     std::to_string(index)};
    if (json) args.push_back("--json");
    return Split(args);
  }

  std::vector<std::string> OutputFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out_)) {
      files.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order; sorting lets tests compare with a literal list.
    std::sort(files.begin(), files.end());
    return files;
  }

  static inline TempFolder* media_ = nullptr;
  TempFolder temp_;
  // This and source_ are built from temp_, so they must stay declared after it. The trailing slash
  // lets tests append a file name directly.
  std::string out_ = temp_.File("out/");
  std::string source_ = temp_.File("numbered.mp4");
};

TEST_F(PlanUnitsTest, APlanIsPrintedAndNothingIsMade) {
  const std::vector<nlohmann::json> lines = WritePlan();
  // One header line and three unit lines. It must be an ASSERT, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["kind"], "plan");
  EXPECT_EQ(lines[0]["units"], 3);
  EXPECT_EQ(lines[0]["source"], source_);
  EXPECT_TRUE(OutputFiles().empty());
  // The units tile the video's frames.
  std::int64_t next = 0;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k]["kind"], "unit");
    EXPECT_EQ(lines[k]["index"], static_cast<int>(k) - 1);
    // endFrame is one past the unit's last frame: each unit must start exactly where the one
    // before ended, the first at 0 and the last ending at 100, so a gap or an overlap fails here.
    EXPECT_EQ(lines[k]["startFrame"], next);
    EXPECT_EQ(lines[k]["output"], out_ + "numbered_clip" + std::to_string(k - 1) + ".mp4");
    next = lines[k]["endFrame"];
  }
  EXPECT_EQ(next, 100);
}

TEST_F(PlanUnitsTest, EachUnitHoldsTheFramesOfTheOneRunJobsClip) {
  const std::vector<nlohmann::json> lines = WritePlan();
  ASSERT_EQ(lines.size(), 4u);
  // The comparison job writes into a folder of its own, so its clips never meet the units' under
  // the same names.
  const RunOutput whole = Split({"--clips", "3", "-o", temp_.File("whole"), source_});
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  // Made in another order than the plan's, as a scheduler may.
  for (int k : {2, 0, 1}) {
    const RunOutput unit = RunUnit(k);
    ASSERT_EQ(unit.exitStatus, 0) << unit.err;
    const std::string name = "numbered_clip" + std::to_string(k) + ".mp4";
    const std::vector<int> frames = FrameNumbers(out_ + name);
    EXPECT_EQ(frames, FrameNumbers(temp_.File("whole/" + name))) << name;
    EXPECT_EQ(static_cast<std::int64_t>(frames.size()),
              lines[static_cast<std::size_t>(k) + 1]["pictures"].get<std::int64_t>());
  }
  EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"numbered_clip0.mp4", "numbered_clip1.mp4",
                                                     "numbered_clip2.mp4"}));
}

TEST_F(PlanUnitsTest, AUnitRunTwiceOrTwiceAtOnceLeavesOneClip) {
  WritePlan();
  ASSERT_EQ(RunUnit(1).exitStatus, 0);
  const std::string made = testing::ReadWholeFile(out_ + "numbered_clip1.mp4");
  // Asked for with --json, because the clip line's "reused" field tells that the existing clip was
  // accepted.
  const RunOutput again = RunUnit(1, true);
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  const std::vector<nlohmann::json> lines = Lines(again.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front()["type"], "clip");
  EXPECT_EQ(lines.front()["reused"], true);
  EXPECT_EQ(testing::ReadWholeFile(out_ + "numbered_clip1.mp4"), made);
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"numbered_clip1.mp4"});

  // The clip is removed so that the two runs below start with nothing to reuse.
  std::filesystem::remove(out_ + "numbered_clip1.mp4");
  const std::vector<std::string> args = {QUILLET_RUNTIME_DIR "quillet-split", "--from-plan",
                                         temp_.File("plan.jsonl"), "--index", "1"};
  tools::ChildProcess first;
  tools::ChildProcess second;
  ASSERT_TRUE(Start(first, args));
  ASSERT_TRUE(Start(second, args));
  const auto ignore = [](tools::ChildProcess::Stream, std::string_view) {};
  // The second child is polled only after the first one's Poll returns false, and the loop ends
  // when both do. The first is asked again on each later round, so Poll has to keep returning
  // false after the end.
  while (first.Poll(100, ignore) || second.Poll(100, ignore)) {}
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"numbered_clip1.mp4"});
  EXPECT_EQ(FrameNumbers(out_ + "numbered_clip1.mp4").size(),
            Lines(testing::ReadWholeFile(temp_.File("plan.jsonl")))[2]["pictures"]);
}

TEST_F(PlanUnitsTest, WhatIsAtAUnitsNameWithoutBeingItsClipIsKept) {
  WritePlan();
  // Unit 0 is made for real because its bytes serve as the second case: a readable clip with the
  // wrong content for unit 2.
  ASSERT_EQ(RunUnit(0).exitStatus, 0);
  struct Case {
    const char* what;
    std::string content;
    const char* reason;
  };
  const Case cases[] = {
      {"a damaged file", std::string(4096, 'x'), "cannot open it"},
      // A whole clip, but another unit's.
      {"another unit's clip", testing::ReadWholeFile(out_ + "numbered_clip0.mp4"),
       "pictures, not the"},
  };
  for (const Case& c : cases) {
    temp_.Write("out/numbered_clip2.mp4", c.content);
    const RunOutput refused = RunUnit(2);
    EXPECT_EQ(refused.exitStatus, 1) << c.what;
    EXPECT_NE(refused.err.find(out_ + "numbered_clip2.mp4"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    // The refusal must also leave the file byte for byte as it was.
    EXPECT_EQ(testing::ReadWholeFile(out_ + "numbered_clip2.mp4"), c.content) << c.what;
  }

  // A source written again since the plan was made.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
  // Only the modification time changes, to 1000 s after the epoch; the content stays the same.
  // Unit 1 has no file at its name yet, so the refusal can't come from an existing clip.
  ASSERT_EQ(::utimensat(AT_FDCWD, source_.c_str(), times, 0), 0);
  const RunOutput changed = RunUnit(1);
  EXPECT_EQ(changed.exitStatus, 1);
  EXPECT_NE(changed.err.find("the source changed since the plan was made"), std::string::npos)
      << changed.err;
  EXPECT_FALSE(std::filesystem::exists(out_ + "numbered_clip1.mp4"));
}

// The encoder tool writing into `folder`, found by its command line; -1 when there is none.
pid_t ToolWritingInto(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only folders of /proc named wholly in digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = testing::ReadWholeFile(entry.path().string() + "/cmdline");
    // The arguments in cmdline are separated by null bytes, which std::string searches across. The
    // output folder ties the match to this test's job. The unit's own command line names the plan
    // file and not that folder, so it isn't taken for the tool.
    if (command.find("vadu") != std::string::npos && command.find(folder) != std::string::npos) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return -1;
}

TEST_F(PlanUnitsTest, AUnitWhoseToolIsKilledFromOutsideMayBeRetried) {
  // Long enough a re-encode to be caught at work, as a time limit catches a unit.
  const std::string slow = temp_.File("slow.mp4");
  const RunOutput made =
      testing::RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=320x240:rate=25:duration=30", "-c:v", "libx264",
                           "-preset", "ultrafast", "-pix_fmt", "yuv420p", slow});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  const RunOutput planned = Split(
      {"--plan", "--profile", "generic-mp4-h264", "--set", "video-quality=0", "-o", out_, slow});
  ASSERT_EQ(planned.exitStatus, 0) << planned.err;
  temp_.Write("plan.jsonl", planned.out);
  tools::ChildProcess unit;
  ASSERT_TRUE(Start(unit, {QUILLET_RUNTIME_DIR "quillet-split", "--from-plan",
                           temp_.File("plan.jsonl"), "--index", "0"}));
  bool killed = false;
  while (unit.Poll(100, [](tools::ChildProcess::Stream, std::string_view) {})) {
    // After the kill, polling goes on until the unit itself has ended, but no second process is
    // killed.
    if (killed) continue;
    const pid_t tool = ToolWritingInto(out_);
    // The check for a positive number is vital: kill(-1) would signal every process this user may
    // signal. If the tool isn't up yet, or is gone before the signal, the next poll tries again.
    killed = tool > 0 && ::kill(tool, SIGKILL) == 0;
  }
  ASSERT_TRUE(killed) << "never caught at work";
  // A status apart from the 1 of a refused unit and the 64 of bad usage, so a scheduler can tell
  // that another try is worthwhile.
  EXPECT_EQ(unit.Wait(), 75);
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(PlanUnitsTest, ExitStatusesOfPlansAndUnits) {
  WritePlan();
  // A readable file that is no plan, to tell "not a plan" from "cannot read the plan" below.
  temp_.Write("notes.txt", "start,end\n0,1\n");
  const std::string plan = temp_.File("plan.jsonl");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Wrong combinations of arguments give 64, and so does an index outside the plan: three units
  // are numbered 0 to 2, so 3 is the first refused. A plan file that is missing or malformed gives
  // 1.
  const Case cases[] = {
      {{"--plan", "--every-mb", "5", source_}, 64, "--plan takes the other modes"},
      {{"--plan", source_, source_}, 64, "--plan plans one FILE"},
      {{"--from-plan", plan}, 64, "--index"},
      {{"--index", "0", source_}, 64, "--from-plan"},
      {{"--from-plan", plan, "--index", "0", source_}, 64, "give no FILE"},
      {{"--from-plan", plan, "--index", "3"}, 64, "no unit 3"},
      {{"--from-plan", temp_.File("notes.txt"), "--index", "0"}, 1, "line 1: not a plan"},
      {{"--from-plan", temp_.File("missing.jsonl"), "--index", "0"}, 1, "cannot read the plan"},
  };
  for (const Case& c : cases) {
    const RunOutput run = Split(c.args);
    EXPECT_EQ(run.exitStatus, c.status) << c.args.front() << " " << c.says << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // Some cases name a valid plan and unit 0, yet even those must be refused before a clip is made.
  EXPECT_TRUE(OutputFiles().empty());
}

}  // namespace
}  // namespace quillet
