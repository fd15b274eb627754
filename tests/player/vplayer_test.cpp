// SPDX-License-Identifier: GPL-3.0-or-later
// The real player component, loaded by path from the program folder as the window loads it,
// in a process without a Qt application: no video output, everything else as with one.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/decode_script.h"
#include "engine/message_pump.h"
#include "protocol/posted_message.h"
#include "player/player_params.h"
#include "player_test_support.h"

namespace quillet {
namespace {

using testing::TempFolder;
using testing::TestMedia;
using testing::ThreadCount;
using testing::ThreadCountSettlingAt;
using testing::VideoFacts;

// Generous: these bound a wait that must end, they do not measure anything.
constexpr int kPatienceMs = 20000;

class Component {
 public:
  Component() {
    library_ = dlopen(QUILLET_RUNTIME_DIR "vplayer.so", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    entry_ = reinterpret_cast<PlayerEntry>(dlsym(library_, kPlayerEntryName));
    move_ = reinterpret_cast<PlayerMoveEntry>(dlsym(library_, kPlayerMoveEntryName));
    params.hDone = kNoDoneHandle;
    params.hwndParent = pipe_.WindowHandle();
    std::strcpy(params.title, "no window has this title");
    params.x = 12;
    params.y = 96;
    params.width = 420;
    params.height = 280;
  }
  ~Component() {
    if (library_ != nullptr) dlclose(library_);
  }
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  bool Loaded() const { return entry_ != nullptr && move_ != nullptr; }

  void Send(std::int32_t command) {
    params.command = command;
    entry_(&params);
  }
  void Move() { move_(); }

  void Open(const std::string& path) {
    std::strncpy(params.sourcePath, path.c_str(), sizeof params.sourcePath - 1);
    StoreLoadResult(params, 0);
    Send(kPlayerOpen);
  }

  // True when hDone was signalled; the signal is consumed.
  bool WaitDone() {
    if (params.hDone < 0) return false;
    pollfd done{params.hDone, POLLIN, 0};
    if (poll(&done, 1, kPatienceMs) != 1) return false;
    std::uint64_t count = 0;
    return read(params.hDone, &count, sizeof count) == sizeof count && count > 0;
  }

  // The next WM_PLAYER_NOTIFY record; false when none comes.
  bool NextReport(PostedMessage& record) {
    while (true) {
      if (pipe_.Take(record)) {
        if (record.message == WM_PLAYER_NOTIFY) return true;
        continue;
      }
      pollfd readable{pipe_.ReadFd(), POLLIN, 0};
      if (poll(&readable, 1, kPatienceMs) != 1) return false;
    }
  }

  // The next position report; -1 when none comes.
  std::int64_t NextPosition() {
    PostedMessage record;
    while (NextReport(record)) {
      if (record.wParam == kPlayerNotifyPosition) return record.lParam;
    }
    return -1;
  }

  // Position reports until one lies within `tolerance` of `target`; every report seen.
  std::vector<std::int64_t> PositionsUntilNear(std::int64_t target, std::int64_t tolerance) {
    std::vector<std::int64_t> seen;
    PostedMessage record;
    while (NextReport(record)) {
      if (record.wParam != kPlayerNotifyPosition) continue;
      seen.push_back(record.lParam);
      if (std::llabs(record.lParam - target) <= tolerance) break;
    }
    return seen;
  }

  // The next position report and the shown frame's time that follows it; false when none
  // comes or the position goes without its frame.
  bool NextShownFrame(std::int64_t& position, double& seconds) {
    position = NextPosition();
    PostedMessage record;
    if (position < 0 || !NextReport(record) || record.wParam != kPlayerNotifyShownFrame) {
      return false;
    }
    seconds = static_cast<double>(record.lParam) / 1e6;
    return true;
  }

  PlayerParams params{};

 private:
  MessagePipe pipe_;
  void* library_ = nullptr;
  PlayerEntry entry_ = nullptr;
  PlayerMoveEntry move_ = nullptr;
};

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TestMedia::Get().error, ""); }

  // Opens `path` and waits for the ready report and hDone, checking their order.
  void OpenAndWaitReady(Component& player, const std::string& path, double duration) {
    player.Open(path);
    ASSERT_GE(player.params.hDone, 0) << "hDone must be stored before mplayer returns";
    PostedMessage ready;
    ASSERT_TRUE(player.NextReport(ready));
    ASSERT_EQ(ready.wParam, kPlayerNotifyReady);
    // Read the moment the report arrives: the window takes the duration from the record.
    EXPECT_NEAR(player.params.duration, duration, 0.05);
    ASSERT_TRUE(player.WaitDone());
    ASSERT_EQ(LoadResultOf(player.params), 1);
  }
};

TEST_F(ComponentTest, OpensPlaysSeeksStopsAndClosesLeavingNoThread) {
  const std::string& video = TestMedia::Get().video;
  const VideoFacts& facts = TestMedia::Get().facts;
  const int threadsBefore = ThreadCount();
  {
    Component player;
    ASSERT_TRUE(player.Loaded()) << dlerror();
    OpenAndWaitReady(player, video, facts.duration);
    EXPECT_EQ(player.params.videoWidth, facts.width);
    EXPECT_EQ(player.params.videoHeight, facts.height);
    EXPECT_NEAR(player.params.frameRate, facts.frameRate, 0.01);
    EXPECT_EQ(PlayStateOf(player.params), 0) << "a video opens paused";
    player.Move();  // no window to move with: nothing to do, and no harm

    player.Send(kPlayerPlay);
    EXPECT_EQ(PlayStateOf(player.params), 1);
    std::vector<std::int64_t> rising;
    PostedMessage record;
    while (rising.size() < 4 && player.NextReport(record)) {
      if (record.wParam == kPlayerNotifyPosition) rising.push_back(record.lParam);
    }
    ASSERT_EQ(rising.size(), 4u);
    for (std::size_t i = 1; i < rising.size(); ++i) {
      EXPECT_GT(rising[i], rising[i - 1]);
      EXPECT_LE(rising[i], kTimelineScale);
    }

    player.Send(kPlayerPause);
    EXPECT_EQ(PlayStateOf(player.params), 0);

    // One frame is 1/25 s of 4 s: 100 on the timeline.
    player.params.seekPos = 5000;
    player.Send(kPlayerSeek);
    const std::vector<std::int64_t> afterSeek = player.PositionsUntilNear(5000, 100);
    ASSERT_FALSE(afterSeek.empty());
    EXPECT_NEAR(afterSeek.back(), 5000, 100);

    player.Send(kPlayerPlay);
    player.Send(kPlayerStop);
    EXPECT_EQ(PlayStateOf(player.params), 0);
    const std::vector<std::int64_t> afterStop = player.PositionsUntilNear(0, 0);
    ASSERT_FALSE(afterStop.empty());
    EXPECT_EQ(afterStop.back(), 0);

    player.Send(kPlayerClose);
    EXPECT_TRUE(player.WaitDone());
    EXPECT_EQ(PlayStateOf(player.params), 0);
  }
  EXPECT_EQ(ThreadCountSettlingAt(threadsBefore), threadsBefore);
}

TEST_F(ComponentTest, EndOfVideoPausesThereAndPlayStartsOver) {
  const std::string& video = TestMedia::Get().video;
  Component player;
  ASSERT_TRUE(player.Loaded());
  OpenAndWaitReady(player, video, TestMedia::Get().facts.duration);

  player.params.seekPos = 9500;
  player.Send(kPlayerSeek);
  player.PositionsUntilNear(9500, 100);
  player.Send(kPlayerPlay);
  const std::vector<std::int64_t> toTheEnd = player.PositionsUntilNear(kTimelineScale, 0);
  ASSERT_FALSE(toTheEnd.empty());
  EXPECT_EQ(toTheEnd.back(), kTimelineScale);
  EXPECT_EQ(PlayStateOf(player.params), 0);

  player.Send(kPlayerPlay);
  EXPECT_EQ(PlayStateOf(player.params), 1);
  const std::vector<std::int64_t> again = player.PositionsUntilNear(500, 500);
  ASSERT_FALSE(again.empty());
  EXPECT_LE(again.back(), 1000);
  player.Send(kPlayerClose);
  EXPECT_TRUE(player.WaitDone());
}

TEST_F(ComponentTest, EveryPositionComesWithTheTimeOfThePictureShown) {
  const std::string& video = TestMedia::Get().video;
  const double frame = 1.0 / TestMedia::Get().facts.frameRate;
  Component player;
  ASSERT_TRUE(player.Loaded());
  OpenAndWaitReady(player, video, TestMedia::Get().facts.duration);
  const double duration = player.params.duration;

  // Between two frames of the timeline's positions: the report names a frame, not the seek.
  player.params.seekPos = 5013;
  player.Send(kPlayerSeek);
  std::int64_t position = -1;
  double seconds = -1;
  ASSERT_TRUE(player.NextShownFrame(position, seconds));
  const double onFrame = seconds / frame;
  EXPECT_NEAR(onFrame, std::round(onFrame), 1e-3) << seconds;
  EXPECT_NEAR(seconds, 0.5013 * duration, frame);
  EXPECT_EQ(position, std::llround(seconds / duration * kTimelineScale));

  // A step shows the next frame, one frame's time later.
  player.Send(kPlayerFrameForward);
  double next = -1;
  ASSERT_TRUE(player.NextShownFrame(position, next));
  EXPECT_NEAR(next - seconds, frame, 1e-3);
  player.Send(kPlayerClose);
  EXPECT_TRUE(player.WaitDone());
}

TEST_F(ComponentTest, DragPausesAndReportsOnlyWhereTheThumbWasLetGo) {
  const std::string& video = TestMedia::Get().video;
  Component player;
  ASSERT_TRUE(player.Loaded());
  OpenAndWaitReady(player, video, TestMedia::Get().facts.duration);
  player.Send(kPlayerPlay);

  // As the window drives a drag: 5 then 4 for each movement, 1 (it was playing) and 6 at
  // the release.
  for (int position : {2000, 3000, 7000}) {
    player.Send(kPlayerDragStep);
    EXPECT_EQ(PlayStateOf(player.params), 0);
    player.params.seekPos = position;
    player.Send(kPlayerSeek);
  }
  player.Send(kPlayerDragRelease);

  const std::vector<std::int64_t> seen = player.PositionsUntilNear(7000, 100);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back(), 7000, 100);
  // Reports before the drag are from the first second; the drag's own stops stay unreported.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i], 1900) << i;
  player.Send(kPlayerClose);
  EXPECT_TRUE(player.WaitDone());
}

TEST_F(ComponentTest, ScriptOpensTheNamedVideoAtThirtyFramesPerSecond) {
  const std::string& video = TestMedia::Get().video;
  const VideoFacts& facts = TestMedia::Get().facts;
  TempFolder temp;
  std::string scriptPath;
  ASSERT_EQ(WriteDecodeScript(video, temp.path(), scriptPath), 1);

  Component player;
  ASSERT_TRUE(player.Loaded());
  OpenAndWaitReady(player, scriptPath, facts.duration);
  EXPECT_EQ(player.params.videoWidth, facts.width);
  EXPECT_EQ(player.params.videoHeight, facts.height);
  EXPECT_EQ(player.params.frameRate, 30.0f);

  // The frames really come at 30 a second: one step forward (command 7) is 1/30 s, which is
  // 83 of 10000 of 4 s (a 25 fps frame would be 100), and one back (command 8) returns.
  const auto oneFrame = std::llround(10000.0 / 30.0 / player.params.duration);
  player.Send(kPlayerFrameForward);
  EXPECT_NEAR(player.NextPosition(), oneFrame, 2);
  player.Send(kPlayerFrameBackward);
  EXPECT_EQ(player.NextPosition(), 0);
  player.Send(kPlayerClose);
  EXPECT_TRUE(player.WaitDone());
}

// The size the window decides shapes from is the one a viewer sees: a rotation tag turns it,
// and non-square pixels widen it.
TEST_F(ComponentTest, ReportsTheDisplayedSize) {
  TempFolder temp;
  struct Case {
    const char* name;
    std::vector<std::string> make;  // ffmpeg options after the input
    const char* file;
    bool turn;  // copied once more with a rotation tag
    int width, height;
  };
  const std::vector<Case> cases = {
      {"rotation tag", {"-c:v", "libx264"}, "turned.mp4", true, 180, 320},
      {"wide pixels", {"-vf", "setsar=64/45", "-c:v", "libx264"}, "wide.mkv", false, 455, 180},
  };
  Component player;
  ASSERT_TRUE(player.Loaded());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = temp.File(std::string("plain-") + c.file);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                     "-i", "testsrc2=size=320x180:rate=25", "-t", "1"};
    argv.insert(argv.end(), c.make.begin(), c.make.end());
    argv.push_back(c.turn ? plain : temp.File(c.file));
    ASSERT_EQ(testing::RunProgram(argv).exitStatus, 0);
    if (c.turn) {
      ASSERT_EQ(testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", plain, "-c",
                                     "copy", "-metadata:s:v:0", "rotate=90", temp.File(c.file)})
                    .exitStatus,
                0);
    }
    OpenAndWaitReady(player, temp.File(c.file), 1.0);
    EXPECT_EQ(player.params.videoWidth, c.width);
    EXPECT_EQ(player.params.videoHeight, c.height);
    player.Send(kPlayerClose);
    ASSERT_TRUE(player.WaitDone());
  }
}

// Sound without pictures opens, with its length and no size, so the window can mark it and
// the job can say what it does with it.
TEST_F(ComponentTest, SoundOnlyOpensWithoutASize) {
  Component player;
  ASSERT_TRUE(player.Loaded());
  OpenAndWaitReady(player, TestMedia::Get().audioOnly, 2.0);
  EXPECT_EQ(player.params.videoWidth, 0);
  EXPECT_EQ(player.params.videoHeight, 0);
  EXPECT_EQ(player.params.frameRate, 0.0f);
  player.Send(kPlayerClose);
  EXPECT_TRUE(player.WaitDone());
}

TEST_F(ComponentTest, FailedOpensSignalAndLeaveNothingRunning) {
  TempFolder temp;
  const std::string random = temp.Write("random.mp4", std::string(2048, '\x5a'));
  const int threadsBefore = ThreadCount();
  {
    Component player;
    ASSERT_TRUE(player.Loaded());
    for (const std::string& path :
         {random, temp.File("missing.mp4"), TestMedia::Get().garbled}) {
      SCOPED_TRACE(path);
      player.Open(path);
      ASSERT_TRUE(player.WaitDone());
      EXPECT_EQ(LoadResultOf(player.params), 0);
      // Commands to a failed open are ignored.
      player.Send(kPlayerPlay);
      player.params.seekPos = 100;
      player.Send(kPlayerSeek);
    }
    // Before any close, as the window unloads the library after a failed open.
    EXPECT_EQ(ThreadCountSettlingAt(threadsBefore), threadsBefore);
    // A close with nothing open still ends the window's wait.
    player.Send(kPlayerClose);
    EXPECT_TRUE(player.WaitDone());
  }
  EXPECT_EQ(ThreadCountSettlingAt(threadsBefore), threadsBefore);
}

}  // namespace
}  // namespace quillet
