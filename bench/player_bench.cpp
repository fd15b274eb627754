// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the player opens, seeks and how much memory it takes, without a screen (the
// component then has no video or sound output). Prints the figures; asserts nothing.
//   build/bench/player_bench [runs]
// Opening: time from LoadVideo to the handled ready report for a 720p H.264 file, next to
// `mpv --vo=null --frames=1` on the same file in the same run (the aim: at most 1.2 times).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/message_pump.h"
#include "player/player_bridge.h"
#include "quiet_window.h"
#include "platform/folders.h"

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Stands in for the real window and notes when things happen. The times are taken inside the
// callbacks, so the measurements end when the report is handled and not when the waiting loop next
// looks.
class QuietWindow : public bench::QuietWindow, public PlayerWindow {
 public:
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override {
    // Counted because any message, such as a player error, turns the exit status of the benchmark
    // into 1.
    ++messages;
    return bench::QuietWindow::ShowMessage(text, caption, buttons);
  }

  void SetControlText(int, const std::string&) override {}
  std::string WindowTitle() const override { return "Quillet benchmark"; }
  void ShowControl(int, bool) override {}
  void SetTimelinePosition(int position) override {
    thumb = position;
    thumbMovedAt = Clock::now();
  }
  void SetTimelineSelection(int, int) override {}
  // This call serves as the ready signal. The time point's default value means "not yet", which
  // the wait after LoadVideo tests for.
  void SetUpTimelineScale() override { readyAt = Clock::now(); }

  int messages = 0;
  // -1 lies outside the accepted range of every seek target, the lowest being 480 to 520, so a
  // reset thumb cannot end a wait.
  int thumb = -1;
  Clock::time_point thumbMovedAt;
  Clock::time_point readyAt;
};

// The program's exit status; -1 when it could not be started.
int Run(const std::vector<std::string>& argv, bool quiet = false) {
  tools::ChildProcess child;
  std::string error;
  if (!child.Start(argv, {}, error)) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0].c_str(), error.c_str());
    return -1;
  }
  std::string output;
  // The output is gathered instead of echoed, and shown only when the program fails and the caller
  // did not ask for quiet.
  while (child.Poll(1000, [&](tools::ChildProcess::Stream, std::string_view line) {
    output.append(line).append("\n");
  })) {
  }
  const int status = child.Wait();
  if (status != 0 && !quiet) {
    std::fprintf(stderr, "%s ended with %d:\n%s", argv[0].c_str(), status, output.c_str());
  }
  return status;
}

// Resident memory of this process in kB, or -1 when the line is not found. The offset 6 skips
// "VmRSS:"; atol then passes over the blanks and stops at the unit.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct Summary {
  double min, median, max;
};
// Needs at least one value, as front() and back() of an empty vector are undefined. With an even
// count the upper middle is taken: of 6 values, index 3, the fourth smallest. The vector is a
// copy, so sorting leaves the caller's order alone and opens.front() is still the first open.
Summary Summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

// Being a destructor, this also clears the folder on the early returns of main. The error code
// form does not throw when a file cannot be removed.
struct RemovedAtExit {
  std::string folder;
  ~RemovedAtExit() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// The bridge's done handle, watched by the loop below as the window's event loop does.
struct LoopWatcher : ReadyWatcher {
  void WatchOnce(int watchedFd, std::function<void()> call) override {
    fd = watchedFd;
    ready = std::move(call);
  }
  void Cancel() override {
    fd = -1;
    ready = nullptr;
  }
  int fd = -1;
  std::function<void()> ready;
};

// Runs the loop until `done` holds, waking on the pipe and the watched handle.
template <typename Done>
bool PumpUntil(MessagePump& pump, LoopWatcher& watcher, Done done) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    pollfd readable[2] = {{pump.Pipe().ReadFd(), POLLIN, 0}, {watcher.fd, POLLIN, 0}};
    poll(readable, 2, 5);
    pump.PumpMessages();
    if (readable[1].revents != 0 && watcher.ready) {
      std::function<void()> call = std::move(watcher.ready);
      watcher.Cancel();
      call();
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string folder = platform::TemporaryFolder() + "quillet-player-bench-" +
                             std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  const RemovedAtExit scratch{folder};
  const std::string video = folder + "hd.mp4";
  const int made = Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=1280x720:rate=30:duration=20", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=20", "-c:v", "libx264", "-preset",
                        "veryfast", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac",
                        "-shortest", video});
  if (made != 0) return 1;

  QuietWindow window;
  MessagePipe pipe;
  MessagePump pump(pipe);
  SplitterState state;
  AppSettings settings;
  settings.DecodeEngine = kDecodeDirectOnly;
  int seeking = 0;
  const long residentBefore = ResidentKilobytes();

  std::vector<double> opens;
  long residentLoaded = 0;
  long residentPlaying = 0;
  std::vector<double> seeks;
  {
    LoopWatcher watcher;
    PlayerBridge bridge(PlayerContext{window, pump, watcher, state, settings, seeking,
                                      QUILLET_RUNTIME_DIR, folder, "Quillet"});
    for (int i = 0; i < runs; ++i) {
      window.readyAt = {};
      const Clock::time_point start = Clock::now();
      bridge.LoadVideo(video);
      if (!PumpUntil(pump, watcher, [&] { return !bridge.IsWaiting(); }) ||
          !bridge.IsPlayerLoaded() ||
          !PumpUntil(pump, watcher, [&] { return window.readyAt != Clock::time_point{}; })) {
        std::fprintf(stderr, "the video did not open\n");
        return 1;
      }
      opens.push_back(Ms(window.readyAt - start));
    }
    residentLoaded = ResidentKilobytes();

    // Seeks while paused, as a click on the timeline; each waits for the thumb to arrive.
    for (int target = 500; target < 10000; target += 750) {
      bridge.Params().seekPos = target;
      window.thumb = -1;
      const Clock::time_point start = Clock::now();
      bridge.SendPlayerCommand(kPlayerSeek);
      if (!PumpUntil(pump, watcher, [&] { return std::abs(window.thumb - target) <= 20; })) {
        std::fprintf(stderr, "no report after the seek to %d\n", target);
        return 1;
      }
      seeks.push_back(Ms(window.thumbMovedAt - start));
    }

    bridge.OnPlay();
    PumpUntil(pump, watcher,
              [&, until = Clock::now() + std::chrono::seconds(2)] { return Clock::now() > until; });
    residentPlaying = ResidentKilobytes();
    bridge.ClosePlayer();
    PumpUntil(pump, watcher, [&] { return !bridge.IsWaiting(); });
  }
  const long residentClosed = ResidentKilobytes();

  std::vector<double> mpvRuns;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    // Without a sound card mpv ends with status 2 after the frame; it has done the work.
    if (Run({"mpv", "--vo=null", "--frames=1", video}, true) < 0) break;
    mpvRuns.push_back(Ms(Clock::now() - start));
  }

  const Summary warm = Summarize(std::vector<double>(opens.begin() + (runs > 1), opens.end()));
  std::printf("720p H.264, %d opens, no video output\n", runs);
  std::printf("LoadVideo to ready report ms: first %.1f  then min %.1f  median %.1f  max %.1f\n",
              opens.front(), warm.min, warm.median, warm.max);
  if (!mpvRuns.empty()) {
    const Summary mpv = Summarize(mpvRuns);
    std::printf("mpv --vo=null --frames=1 ms:  min %.1f  median %.1f  max %.1f\n", mpv.min,
                mpv.median, mpv.max);
    // The first open loads the libraries, as every mpv run does.
    std::printf("ours / mpv median: first open %.2f, later opens %.2f (aim: at most 1.20)\n",
                opens.front() / mpv.median, warm.median / mpv.median);
  }
  const Summary seek = Summarize(seeks);
  std::printf("seek to position report ms (%zu seeks, paused): min %.1f  median %.1f  max %.1f\n",
              seeks.size(), seek.min, seek.median, seek.max);
  std::printf("resident memory MiB: before %.1f  loaded %.1f  playing %.1f  after close %.1f\n",
              residentBefore / 1024.0, residentLoaded / 1024.0, residentPlaying / 1024.0,
              residentClosed / 1024.0);
  return window.messages == 0 ? 0 : 1;
}
