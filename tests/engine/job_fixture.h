// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A complete job set-up for tests: a program folder whose tools are the fake tool, a status
// record, a message pipe, a recording reporter, and profiles made for the test.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/profile_database.h"
#include "engine/job_builder.h"
#include "engine/job_context.h"
#include "engine/split_job.h"
#include "fake_reporter.h"
#include "temp_folder.h"

namespace quillet::testing {

class JobFixture : public ::testing::Test {
 protected:
  JobFixture()
      : pump(pipe, [this] { reporter.EventRound(); }),
        runner(reporter, pump, temp.path()),
        progress(reporter),
        ctx{reporter,    record,          pump,      runner,    progress,          module.path(),
            temp.path(), "Test Splitter", "quillet", "Quillet", "Quillet Software"},
        driver(ctx) {}

  void SetUp() override {
    pump.SetHandler(WM_TOOL_PROGRESS, [this](std::uint32_t kind, std::int64_t value) {
      progress.OnToolProgress(kind, value);
    });
    ResetState();
    for (const char* tool : {kEncoderToolName, kVcdToolName, kDvdToolName}) InstallTool(tool);
  }

  // What the window does when Split is pressed: store the choices, and unless a job runs,
  // hand the job its state describes to the engine.
  void StartSplitting() {
    SaveWindowChoices(choices, settings, table, module.File(kSettingsFileName));
    if (state.m_bBusy) return;
    job = CurrentJob();
    job.parallelTools = parallelTools;
    driver.Run(job);
  }
  Job CurrentJob() const { return JobFromWindow(state, settings, table); }

  // The window as a user leaves it before pressing Split: a video, a folder, a range.
  void ResetState() {
    state = SplitterState{};
    // A regular file: the job refuses to start on anything else. Whatever a test left in
    // its place (a FIFO would block the write) goes first.
    std::filesystem::remove(videos.File("holiday trip.mpg"));
    state.m_strSourcePath = videos.Write("holiday trip.mpg", std::string(4096, 'v'));
    state.m_strOutputFolder = out.path();
    state.m_strDiscLabel = "MyDisc";
    state.m_dMarkStart = 10.0;
    state.m_dMarkEnd = 40.0;
    state.m_split.mode = kSplitIntoClips;
    state.m_split.clips = 3;
    state.m_nVideoWidth = 640;
    state.m_nVideoHeight = 480;
    state.m_dFrameRate = 25.0;
    choices.outputFolder = out.path();
    choices.discLabel = "MyDisc";
    choices.split.mode = kSplitIntoClips;
    choices.split.clips = 3;
    choices.videoQuality = choices.videoSize = choices.tvType = 0;
    choices.videoFrame = choices.videoAspect = choices.audioQuality = 0;
    choices.letterbox = 1;
  }

  static std::string RegionName() {
    static int counter = 0;
    return "quillet-job-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  }

  // The program each tool name in the program folder runs: the fake tool here; tests of
  // the real tools point elsewhere.
  virtual std::string ToolTarget(const std::string& name) {
#ifdef FAKE_TOOL_PATH
    (void)name;
    return FAKE_TOOL_PATH;
#else
    return name;
#endif
  }

  void InstallTool(const std::string& name) {
    ASSERT_EQ(::symlink(ToolTarget(name).c_str(), module.File(name).c_str()), 0);
  }

  // Adds a profile at `index` and makes it the current one.
  OutputProfile& UseProfile(int index, const char* shortname, const char* extname,
                            const std::string& command1) {
    OutputProfile& p = table.NewProfile(index);
    std::snprintf(p.name, sizeof p.name, "Profile %d", index);
    std::snprintf(p.profile_shortname, sizeof p.profile_shortname, "%s", shortname);
    std::snprintf(p.file_extname, sizeof p.file_extname, "%s", extname);
    std::snprintf(p.command1, sizeof p.command1, "%s", command1.c_str());
    table.NewChoice(index);
    settings.ProfileNames.resize(index + 1);
    settings.ProfileNames[index] = p.name;
    settings.ProfileCount = index + 1;
    settings.OutputFormat = index;
    return p;
  }

  // A tool's arguments with the name of its run's record (after -sfm) checked and replaced
  // by "RUN": every run has a name of its own, made from the program's name.
  std::vector<std::string> WithRunName(std::vector<std::string> args) const {
    const std::string prefix = record.BaseName() + "-" + std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] != "-sfm") continue;
      EXPECT_EQ(args[i + 1].rfind(prefix, 0), 0u) << args[i + 1];
      args[i + 1] = "RUN";
    }
    return args;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : reporter.messages) texts.push_back(m.text);
    return texts;
  }

  TempFolder module;
  TempFolder videos;
  TempFolder out;
  TempFolder temp;
  FakeReporter reporter;
  SplitterState state;
  WindowChoices choices;
  Job job;
  AppSettings settings;
  ProfileTable table;
  JobRecord record{RegionName()};
  MessagePipe pipe;
  RoundPump pump;
  ToolRunner runner;
  ProgressDisplay progress;
  JobContext ctx;
  SplitJobDriver driver;
  int parallelTools = 1;  // clips encoded at once
};

}  // namespace quillet::testing
