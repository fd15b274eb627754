// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player tests share: a recording window with the player's extra controls, and
// videos made once per test program with ffmpeg in a private folder.
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "engine/message_pump.h"
#include "engine/fake_reporter.h"
#include "player/player_window.h"
#include "player/ready_watcher.h"
#include "temp_folder.h"

namespace quillet::testing {

class FakePlayerWindow : public PlayerWindow {
 public:
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override {
    messages.push_back({text, caption, buttons});
    return answer;
  }
  void SetControlText(int controlId, const std::string& text) override { texts[controlId] = text; }
  std::string Text(int controlId) const {
    auto it = texts.find(controlId);
    return it == texts.end() ? std::string() : it->second;
  }
  std::string WindowTitle() const override { return title; }
  void ShowControl(int controlId, bool shown) override { shownControls[controlId] = shown; }
  void SetTimelinePosition(int position) override {
    timelinePosition = position;
    timeline.push_back("position " + std::to_string(position));
  }
  void SetTimelineSelection(int start, int end) override {
    timeline.push_back("selection " + std::to_string(start) + " " + std::to_string(end));
  }
  void SetUpTimelineScale() override { timeline.push_back("scale"); }
  void FrameShown(int position, double seconds) override {
    timeline.push_back("frame " + std::to_string(position) + " " + std::to_string(seconds));
  }

  bool Shown(int controlId) const {
    auto it = shownControls.find(controlId);
    return it != shownControls.end() && it->second;
  }

  MessageAnswer answer = MessageAnswer::kOk;
  std::vector<ShownMessage> messages;
  std::map<int, std::string> texts;
  std::string title = "Quillet player test";
  std::map<int, bool> shownControls;
  int timelinePosition = -1;
  std::vector<std::string> timeline;
};

// The test's event loop for the bridge: polls the watched handle and the player's pipe,
// dispatches what the pipe holds, and calls the watch back once its handle is readable.
class PollReadyWatcher : public ReadyWatcher {
 public:
  void WatchOnce(int fd, std::function<void()> ready) override {
    fd_ = fd;
    ready_ = std::move(ready);
  }
  void Cancel() override {
    fd_ = -1;
    ready_ = nullptr;
  }
  bool Watching() const { return ready_ != nullptr; }

  // One round: waits up to `sliceMs` for the handle or the pipe, dispatches the pipe, runs
  // onRound, and calls a ready watch back.
  void RunRound(MessagePump& pump, int sliceMs = 5) {
    pollfd watched[2] = {{fd_, POLLIN, 0}, {pump.Pipe().ReadFd(), POLLIN, 0}};
    const bool ready = poll(watched, 2, sliceMs) > 0 && watched[0].revents != 0;
    ++rounds;
    pump.DispatchPosted();
    if (onRound) onRound();
    if (ready && ready_) {
      std::function<void()> call = std::move(ready_);
      ready_ = nullptr;
      fd_ = -1;
      call();
    }
  }
  // Rounds until no watch is left; false when one is still there after `boundMs`.
  bool RunUntilIdle(MessagePump& pump, int boundMs = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (Watching() && std::chrono::steady_clock::now() < until) RunRound(pump);
    return !Watching();
  }

  int rounds = 0;
  std::function<void()> onRound;  // runs in every round, as the window's own events would

 private:
  int fd_ = -1;
  std::function<void()> ready_;
};

using ProgramOutput = RunOutput;

inline ProgramOutput RunProgram(const std::vector<std::string>& argv) { return RunCapture(argv); }

struct VideoFacts {
  int width = 0;
  int height = 0;
  double frameRate = 0;
  double duration = 0;
};

// What ffprobe says of the first video stream and the container.
inline VideoFacts Probe(const std::string& path) {
  const ProgramOutput run =
      RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,r_frame_rate:format=duration", "-of", "default=nw=1", path});
  VideoFacts facts;
  std::size_t at = 0;
  while (at < run.out.size()) {
    const std::size_t end = run.out.find('\n', at);
    const std::string line = run.out.substr(at, end - at);
    at = end == std::string::npos ? run.out.size() : end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "width") facts.width = std::atoi(value.c_str());
    if (key == "height") facts.height = std::atoi(value.c_str());
    if (key == "duration") facts.duration = std::atof(value.c_str());
    if (key == "r_frame_rate") {
      const std::size_t slash = value.find('/');
      const double den = slash == std::string::npos ? 1 : std::atof(value.c_str() + slash + 1);
      if (den > 0) facts.frameRate = std::atof(value.c_str()) / den;
    }
  }
  return facts;
}

// Made once per test program, in one ffmpeg run: making them takes longer than most of the
// tests that use them.
class TestMedia {
 public:
  static const TestMedia& Get() {
    static const TestMedia media;
    return media;
  }

  std::string video;      // 4 s of 320x240 at 25 fps, H.264 and AAC in MP4
  std::string audioOnly;  // 2 s of AAC in MP4
  std::string cutShort;   // the video's first 30000 bytes: its index (at the end) is lost
  std::string garbled;    // the video with its index intact and its frames overwritten
  VideoFacts facts;       // what ffprobe says of `video`
  std::string error;      // why making them failed; empty when they are all there

 private:
  TestMedia() {
    video = folder_.File("clip 25fps.mp4");
    audioOnly = folder_.File("sound.m4a");
    cutShort = folder_.File("cut short.mp4");
    garbled = folder_.File("garbled.mp4");
    const ProgramOutput made = RunProgram(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
         "sine=frequency=440:duration=4", "-map", "0:v", "-map", "1:a", "-c:v", "libx264",
         "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
         video, "-map", "1:a", "-t", "2", "-c:a", "aac", audioOnly});
    if (made.exitStatus != 0) {
      error = "ffmpeg could not make the test media: " + made.err;
      return;
    }
    facts = Probe(video);
    const std::string bytes = ReadWholeFile(video);
    folder_.Write("cut short.mp4", bytes.substr(0, 30000));
    // The media data sits before the index: scramble all of it, keep every box header.
    std::string scrambled = bytes;
    const std::size_t data = scrambled.find("mdat");
    const std::size_t index = scrambled.rfind("moov");
    if (facts.duration <= 0 || data == std::string::npos || index == std::string::npos ||
        index < data) {
      error = "unexpected video from ffmpeg";
      return;
    }
    std::uint32_t noise = 12345;
    for (std::size_t i = data + 4; i + 4 < index; ++i) {
      noise = noise * 1103515245u + 12345u;
      scrambled[i] = static_cast<char>(noise >> 24);
    }
    folder_.Write("garbled.mp4", scrambled);
  }

  TempFolder folder_;
};

inline int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

// Threads that have been joined leave /proc a moment later; waits for the count to drop to
// `expected` and returns the last count seen.
inline int ThreadCountSettlingAt(int expected) {
  int count = ThreadCount();
  for (int i = 0; i < 500 && count > expected; ++i) {
    usleep(10000);
    count = ThreadCount();
  }
  return count;
}

}  // namespace quillet::testing
