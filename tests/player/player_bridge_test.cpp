// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the player, with a recording window: against the real component for
// loads and failures, and against a fake that opens decode scripts only, which shows which
// load paths run and which commands the component gets.
#include "player/player_bridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/format_text.h"
#include "core/time_text.h"
#include "protocol/posted_message.h"
#include "player_test_support.h"

namespace quillet {
namespace {

using testing::FakePlayerWindow;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::TestMedia;
using testing::ThreadCount;
using testing::ThreadCountSettlingAt;

// Runs PlayerBridge against a window that records its calls, and checks what ends up in the
// window, the SplitterState and the component's parameters. Harness joins the parts: LoadVideo
// loads the component from a program folder and calls it, the component posts its reports into the
// MessagePipe, and PumpMessages hands them to the bridge. A load has two stages: size and frame
// rate are in the state when LoadVideo returns, while the duration label and the marks come with
// the ready report, so tests call PumpUntilReady before they check those.
constexpr char kCaption[] = "Quillet Test";

// One window with its pipe, state and bridge, taking the player from `programFolder`.
struct Harness {
  explicit Harness(const std::string& programFolder, int decodeEngine = kDecodeAuto) : pump(pipe) {
    settings.DecodeEngine = decodeEngine;
    bridge = std::make_unique<PlayerBridge>(PlayerContext{
        window, pump, ready, state, settings, seeking, programFolder, temp.path(), kCaption});
  }

  // Asks for `path` and lets the event loop run until the load is over.
  void Load(const std::string& path) {
    bridge->LoadVideo(path);
    Settle();
  }
  void Settle() { EXPECT_TRUE(ready.RunUntilIdle(pump)) << "the player never answered"; }

  // Dispatches until the ready report has been handled.
  bool PumpUntilReady() {
    // Waits at most 2000 rounds of 5 ms, about 10 s. The empty label is the sign that no report
    // has come, so this suits the first load of a Harness: a failed load or an earlier report
    // leaves text there, and the loop would end at once.
    for (int i = 0; i < 2000 && window.Text(control::kDurationLabel).empty(); ++i) {
      usleep(5000);
      pump.PumpMessages();
    }
    return !window.Text(control::kDurationLabel).empty();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : window.messages) texts.push_back(shown.text);
    return texts;
  }

  TempFolder temp;
  FakePlayerWindow window;
  MessagePipe pipe;
  MessagePump pump;
  testing::PollReadyWatcher ready;
  SplitterState state;
  AppSettings settings;
  // Starts at 1 so that a load which clears it can be told from one that leaves it alone.
  int seeking = 1;
  // Declared last and so destroyed first: the bridge closes its player while the window, pipe,
  // pump and state it was given still exist. The pump likewise has to follow the pipe, which its
  // constructor takes.
  std::unique_ptr<PlayerBridge> bridge;
};

// The window as a failed load leaves it.
void ExpectNoVideoLook(const Harness& h) {
  EXPECT_FALSE(h.bridge->IsPlayerLoaded());
  EXPECT_EQ(h.window.Text(control::kPositionLabel), "00:00:00.0");
  EXPECT_EQ(h.window.Text(control::kDurationLabel), "00:00:00.0");
  // Compared to the letter: this text has two blanks after the equals sign, while the range
  // written on a ready report has one.
  EXPECT_EQ(h.window.Text(control::kRangeLabel), "00:00:00.0 <--------> 00:00:00.0 =  00:00:00.0");
  EXPECT_TRUE(h.window.Shown(control::kPlaceholderPicture));
  EXPECT_EQ(h.state.m_strSourcePath, "");
  EXPECT_EQ(h.window.Text(control::kSourceField), "");
}

class PlayerBridgeTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so missing media shows up as one
  // clear error and not as a row of failed loads.
  void SetUp() override { ASSERT_EQ(TestMedia::Get().error, ""); }
};

// Anything big enough to pass the size test; no player gets to read it.
std::string SomeFile(const TempFolder& folder) {
  return folder.Write("some.mp4", std::string(4096, 's'));
}

TEST_F(PlayerBridgeTest, OpensAVideoDirectlyAndTakesItsReadyReport) {
  const std::string& video = TestMedia::Get().video;
  const testing::VideoFacts& facts = TestMedia::Get().facts;
  const int threadsBefore = ThreadCount();
  {
    Harness h(QUILLET_RUNTIME_DIR);
    h.Load(video);
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
    ASSERT_TRUE(h.bridge->IsPlayerLoaded());
    EXPECT_EQ(h.state.m_strSourcePath, video);
    EXPECT_EQ(h.window.Text(control::kSourceField), video);
    EXPECT_FALSE(h.window.Shown(control::kPlaceholderPicture));
    EXPECT_EQ(h.state.m_bLoadedViaScript, 0);
    EXPECT_EQ(h.seeking, 0);
    EXPECT_EQ(h.state.m_nVideoWidth, facts.width);
    EXPECT_EQ(h.state.m_nVideoHeight, facts.height);
    EXPECT_NEAR(h.state.m_dFrameRate, facts.frameRate, 0.01);
    // The load went on from the event loop, once the player had answered.
    EXPECT_GT(h.ready.rounds, 0);

    ASSERT_TRUE(h.PumpUntilReady());
    const double duration = h.bridge->Params().duration;
    EXPECT_NEAR(duration, facts.duration, 0.05);
    EXPECT_EQ(h.state.m_dDuration, duration);
    EXPECT_EQ(h.state.m_dMarkStart, 0);
    EXPECT_EQ(h.state.m_dMarkEnd, duration);
    EXPECT_EQ(h.window.Text(control::kDurationLabel), FormatTimeText(duration));

    // A new open closes the first player and loads it again.
    h.Load(video);
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
    EXPECT_TRUE(h.bridge->IsPlayerLoaded());

    // Too small to be a video: refused, and the open video stays.
    const std::string tiny = h.temp.Write("tiny.mp4", std::string(1023, 'v'));
    h.Load(tiny);
    EXPECT_EQ(h.MessageTexts(),
              std::vector<std::string>{"    Failed to load the file: " + tiny +
                                       "\n\n    Unsupported  file!\n"});
    EXPECT_EQ(h.window.messages.back().caption, kCaption);
    EXPECT_TRUE(h.bridge->IsPlayerLoaded());
    EXPECT_EQ(h.state.m_strSourcePath, video);
  }  // the bridge closes the player and frees the library
  EXPECT_EQ(ThreadCountSettlingAt(threadsBefore), threadsBefore);
}

TEST_F(PlayerBridgeTest, AnOpenAskedForDuringALoadFollowsIt) {
  const std::string& video = TestMedia::Get().video;
  Harness h(QUILLET_RUNTIME_DIR);
  const std::string second = h.temp.File("second video.mp4");
  std::filesystem::copy_file(video, second);
  int asked = 0;
  h.ready.onRound = [&] {
    if (h.bridge->IsWaiting() && asked < 2) {
      // Two more requests during the load: the newest counts.
      h.bridge->LoadVideo(asked++ == 0 ? video : second);
    }
  };
  h.Load(video);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
  ASSERT_TRUE(h.bridge->IsPlayerLoaded());
  EXPECT_EQ(h.state.m_strSourcePath, second);
  EXPECT_EQ(h.window.Text(control::kSourceField), second);
  h.ready.onRound = nullptr;
  ASSERT_TRUE(h.PumpUntilReady());
  EXPECT_EQ(h.state.m_dMarkEnd, h.bridge->Params().duration);
}

// Sound without pictures opens (the job then says what it can do with it).
TEST_F(PlayerBridgeTest, SoundOnlyOpensAndIsMarkedSo) {
  Harness h(QUILLET_RUNTIME_DIR);
  h.Load(TestMedia::Get().audioOnly);
  EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
  ASSERT_TRUE(h.bridge->IsPlayerLoaded());
  EXPECT_EQ(h.state.m_bSoundOnly, 1);
  EXPECT_EQ(h.state.m_nVideoWidth, 0);
  ASSERT_TRUE(h.PumpUntilReady());
  EXPECT_NEAR(h.state.m_dMarkEnd, 2.0, 0.1);
  // A video opened next is no longer sound only.
  h.Load(TestMedia::Get().video);
  EXPECT_EQ(h.state.m_bSoundOnly, 0);
}

TEST_F(PlayerBridgeTest, FilesThePlayerRefusesFailThroughBothPaths) {
  const TestMedia& media = TestMedia::Get();
  TempFolder files;
  std::string noise(2048, '\0');
  std::uint32_t seed = 7;
  for (char& byte : noise) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  std::string text;
  while (text.size() < 3000) text += "This is a letter, not a film.\n";
  const std::string cases[] = {
      files.Write("noise.mp4", noise),
      files.Write("exactly 1024.mp4", noise.substr(0, 1024)),  // big enough to be tried
      files.Write("letter.mp4", text),
      media.cutShort,
      media.garbled,
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    Harness h(QUILLET_RUNTIME_DIR);
    h.Load(path);
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{kLoadFailedAutoText});
    EXPECT_EQ(h.window.messages.front().caption, kCaption);
    ExpectNoVideoLook(h);
    // The script path was tried after the direct one.
    EXPECT_TRUE(std::filesystem::exists(h.state.m_strScriptPath));

    // With no video the play buttons do nothing.
    h.bridge->OnPlay();
    h.bridge->StopPlayback();
    EXPECT_EQ(h.window.timelinePosition, -1);
  }
}

TEST(PlayerBridgeSizeTest, SmallFilesAreRefusedBeforeAnyLoad) {
  for (std::size_t size : {0u, 1u, 1023u}) {
    SCOPED_TRACE(size);
    Harness h(QUILLET_RUNTIME_DIR);
    const std::string path = h.temp.Write("small.mp4", std::string(size, 'x'));
    h.Load(path);
    EXPECT_EQ(h.MessageTexts(),
              std::vector<std::string>{FormatText(kFileTooSmallText, path.c_str())});
    EXPECT_FALSE(h.bridge->IsPlayerLoaded());
    EXPECT_EQ(h.state.m_strScriptPath, "") << "no load path may have been tried";
  }
}

TEST(PlayerBridgeSizeTest, WhatIsNoRegularFileIsRefusedWithoutWaitingOnIt) {
  Harness h(QUILLET_RUNTIME_DIR);
  const std::string fifo = h.temp.File("stream.mp4");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = h.temp.File("folder.mp4");
  std::filesystem::create_directory(folder);
  for (const std::string& path : {fifo, folder}) {
    SCOPED_TRACE(path);
    h.window.messages.clear();
    // A FIFO nobody writes to would hold a plain open() for ever.
    h.Load(path);
    EXPECT_EQ(h.MessageTexts(),
              std::vector<std::string>{FormatText(kNotRegularFileText, path.c_str())});
    EXPECT_FALSE(h.bridge->IsPlayerLoaded());
    EXPECT_EQ(h.state.m_strScriptPath, "") << "no load path may have been tried";
  }
}

TEST(PlayerBridgeLibraryTest, MissingPlayerLibraryFailsTheLoad) {
  const struct {
    int engine;
    const char* message;
  } cases[] = {{kDecodeAuto, kLoadFailedAutoText}, {kDecodeDirectOnly, kLoadFailedEngineText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine);
    TempFolder emptyProgramFolder;
    Harness h(emptyProgramFolder.path(), c.engine);
    h.Load(SomeFile(h.temp));
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{c.message});
    ExpectNoVideoLook(h);
  }
}

TEST_F(PlayerBridgeTest, ScriptEngineOpensTheVideoThroughTheScript) {
  const std::string& video = TestMedia::Get().video;
  Harness h(QUILLET_RUNTIME_DIR, 2);
  h.Load(video);
  EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
  ASSERT_TRUE(h.bridge->IsPlayerLoaded());
  EXPECT_EQ(h.state.m_bLoadedViaScript, 1);
  EXPECT_EQ(h.state.m_strSourcePath, video) << "the window shows the video, not the script";
  EXPECT_EQ(std::string(h.bridge->Params().sourcePath), h.state.m_strScriptPath);
  EXPECT_EQ(h.state.m_dFrameRate, 30.0);
  EXPECT_NEAR(h.bridge->Params().duration, TestMedia::Get().facts.duration, 0.05);
}

// The fake opens scripts only and logs each command beside itself.
class FakePlayerTest : public ::testing::Test {
 protected:
  FakePlayerTest() {
    // The link puts the fake where the bridge looks for the player. The fake derives its log's
    // folder from the path it was loaded by, so commands.log lands in this test's folder and not
    // beside the built library.
    const std::string link = programFolder.File(kPlayerLibraryName);
    if (symlink(FAKE_PLAYER_PATH, link.c_str()) != 0) ADD_FAILURE() << "cannot link the fake";
    video = programFolder.Write("film.avi", std::string(4096, 'f'));
  }
  std::string Commands() const { return ReadWholeFile(programFolder.File("commands.log")); }

  TempFolder programFolder;
  std::string video;
};

TEST_F(FakePlayerTest, DecodeEngineChoosesTheLoadPaths) {
  const struct {
    int engine;
    bool loaded;
    int viaScript;
    const char* commands;  // one open per attempt, and no command for a failed one
    const char* message;
  } cases[] = {
      {kDecodeAuto, true, 1, "0\n0\n", nullptr},
      {kDecodeDirectOnly, false, 0, "0\n", kLoadFailedEngineText},
      {2, true, 1, "0\n", nullptr},
      {7, true, 1, "0\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine);
    std::filesystem::remove(programFolder.File("commands.log"));
    Harness h(programFolder.path(), c.engine);
    h.Load(video);
    EXPECT_EQ(h.bridge->IsPlayerLoaded(), c.loaded);
    EXPECT_EQ(Commands(), c.commands);
    if (c.message) {
      EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{c.message});
      EXPECT_EQ(h.state.m_strScriptPath, "") << "the script path must not be tried";
    } else {
      EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
      EXPECT_EQ(h.state.m_bLoadedViaScript, c.viaScript);
      EXPECT_EQ(h.state.m_strSourcePath, video);
      EXPECT_EQ(h.state.m_nVideoWidth, 640);
      EXPECT_EQ(h.state.m_dFrameRate, 30.0);
    }
  }
}

TEST_F(FakePlayerTest, ALoadGoesOnWhenThePlayerAnswersAndTheNewestAskedMeanwhileFollows) {
  Harness h(programFolder.path(), 2);
  const std::string middle = programFolder.Write("middle.avi", std::string(4096, 'm'));
  const std::string last = programFolder.Write("last.avi", std::string(4096, 'l'));
  h.bridge->LoadVideo(video);
  // Returned before the player's answer was taken: nothing of the video is known yet.
  EXPECT_TRUE(h.bridge->IsWaiting());
  EXPECT_TRUE(h.ready.Watching());
  EXPECT_EQ(h.state.m_dFrameRate, 0.0);
  h.bridge->LoadVideo(middle);
  h.bridge->LoadVideo(last);
  EXPECT_EQ(Commands(), "0\n") << "no second open while the first is under way";

  // The answer is there: the first load ends, and the newest request starts with the close.
  h.ready.RunRound(h.pump);
  EXPECT_EQ(h.state.m_dFrameRate, 30.0);
  EXPECT_TRUE(h.bridge->IsWaiting());
  h.Settle();
  EXPECT_FALSE(h.bridge->IsWaiting());
  EXPECT_EQ(Commands(), "0\n9\n0\n") << "open, close, open: the middle one never opened";
  EXPECT_EQ(h.state.m_strSourcePath, last);
  EXPECT_EQ(h.window.Text(control::kSourceField), last);
  EXPECT_TRUE(h.bridge->IsPlayerLoaded());
  EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{});
}

TEST_F(FakePlayerTest, ButtonsSendTheirCommandsOnlyWhenAllowed) {
  Harness h(programFolder.path(), 2);
  h.Load(video);
  ASSERT_TRUE(h.bridge->IsPlayerLoaded());
  ASSERT_TRUE(h.PumpUntilReady());

  h.bridge->OnPlay();
  h.bridge->OnPause();
  h.window.timelinePosition = 4321;
  h.window.texts[control::kPositionLabel] = "00:00:07.0";
  h.bridge->StopPlayback();
  EXPECT_EQ(h.window.timelinePosition, 0);
  EXPECT_EQ(h.window.Text(control::kPositionLabel), "00:00:00.0");
  h.bridge->OnHiddenButton(control::kFrameBackwardButton);
  h.bridge->OnHiddenButton(control::kFrameForwardButton);
  h.bridge->OnWindowMoved();

  // During a job only the hidden buttons and the move still reach the player.
  h.state.m_bBusy = 1;
  h.bridge->OnPlay();
  h.bridge->OnPause();
  h.bridge->StopPlayback();
  h.bridge->OnHiddenButton(control::kFrameForwardButton);
  h.state.m_bBusy = 0;
  h.bridge->ClosePlayer();
  h.Settle();
  EXPECT_FALSE(h.bridge->IsPlayerLoaded());
  EXPECT_EQ(Commands(), "0\n1\n3\n2\n8\n7\n-1\n7\n9\n");

  // Closed: nothing is sent any more.
  h.bridge->OnPlay();
  h.bridge->OnHiddenButton(control::kFrameForwardButton);
  h.bridge->OnWindowMoved();
  EXPECT_EQ(Commands(), "0\n1\n3\n2\n8\n7\n-1\n7\n9\n");
}

TEST(PlayerNotifyTest, ReportsMoveTheTimelineAndFillTheLabels) {
  const struct {
    double duration;
    std::uint32_t wParam;
    std::int64_t lParam;
    int thumb;             // -1: untouched
    const char* position;  // label 1006, "" untouched
    const char* length;    // label 1007
    const char* range;     // label 1025
    const char* frame;     // the shown frame told to the window, "" none
  } cases[] = {
      {100.0, kPlayerNotifyPosition, 5000, 5000, "00:00:50.0", "", "", ""},
      {100.0, kPlayerNotifyPosition, 10000, 10000, "00:01:40.0", "", "", ""},
      {90.26, kPlayerNotifyPosition, 10000, 10000, "00:01:30.2", "", "", ""},
      {90.26, kPlayerNotifyReady, 0, 0, "", "00:01:30.2",
       "00:00:00.0 <--------> 00:01:30.2 = 00:01:30.2", ""},
      {90.26, 1, 5000, -1, "", "", "", ""},
      {90.26, 3, 5000, -1, "", "", "", ""},
      // The picture's time goes to the window with the position the player rounds it to;
      // the thumb and the labels wait for the position report.
      {623.5, kPlayerNotifyShownFrame, 62'350'000, -1, "", "", "", "frame 1000 62.350000"},
      {100.0, kPlayerNotifyShownFrame, 62'356'000, -1, "", "", "", "frame 6236 62.356000"},
      {100.0, kPlayerNotifyShownFrame, 100'040'000, -1, "", "", "", "frame 10000 100.040000"},
      {0.0, kPlayerNotifyShownFrame, 1'000'000, -1, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.wParam << " " << c.lParam);
    TempFolder noPlayer;
    Harness h(noPlayer.path());
    h.state.m_dMarkStart = 3;
    h.state.m_dMarkEnd = 4;
    h.bridge->Params().duration = c.duration;
    // Through the pipe, as the component posts them.
    ASSERT_TRUE(PostWindowMessage(h.pipe.WindowHandle(), WM_PLAYER_NOTIFY, c.wParam, c.lParam));
    h.pump.PumpMessages();

    EXPECT_EQ(h.window.timelinePosition, c.thumb);
    EXPECT_EQ(h.window.Text(control::kPositionLabel), c.position);
    EXPECT_EQ(h.window.Text(control::kDurationLabel), c.length);
    EXPECT_EQ(h.window.Text(control::kRangeLabel), c.range);
    std::string frame;
    for (const std::string& line : h.window.timeline) {
      if (line.rfind("frame ", 0) == 0) frame = line;
    }
    EXPECT_EQ(frame, c.frame);
    if (c.wParam == kPlayerNotifyReady) {
      EXPECT_EQ(h.state.m_dDuration, c.duration);
      EXPECT_EQ(h.state.m_dMarkStart, 0);
      EXPECT_EQ(h.state.m_dMarkEnd, c.duration);
      EXPECT_EQ(h.window.timeline[0], "scale");
      EXPECT_EQ(h.window.timeline[1], "selection 0 10000");
      EXPECT_EQ(h.window.timeline[2], "position 0");
    } else {
      EXPECT_EQ(h.state.m_dMarkStart, 3);
      EXPECT_EQ(h.state.m_dMarkEnd, 4);
    }
    EXPECT_EQ(h.bridge->OnPlayerNotify(c.wParam, c.lParam), 0);
  }
}

}  // namespace
}  // namespace quillet
