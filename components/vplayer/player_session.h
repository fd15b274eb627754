// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One opened video: an mpv core, the thread that drains its events, and the surface it
// draws into.
//
// Threads: commands arrive on the caller's (GUI) thread and only queue asynchronous mpv
// commands, under `lock_`, so they return at once. The event thread is the only one that
// waits on mpv's events; it writes the load results into the record, posts the window's
// reports and signals hDone. It never touches the surface, which belongs to the GUI thread.
// After a failed open the event thread releases mpv itself before signalling, because the
// window may then unload the library without sending anything else.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "player/player_params.h"
#include "video_surface.h"

struct mpv_handle;

namespace quillet::vplayer {

struct OpenRequest {
  std::string path;        // what mpv opens
  double constantFps = 0;  // above 0: frames are repeated or dropped to this rate
  bool sound = true;       // false: audio is decoded and timed but goes nowhere
};

class PlayerSession {
 public:
  // `params` is the window's record and outlives the session; `doneFd` is the eventfd that
  // the open's end is signalled on, owned by the caller.
  PlayerSession(PlayerParams& params, int doneFd);
  ~PlayerSession();  // Close()
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  // Starts loading and returns. Success or failure is signalled on doneFd later, or before
  // returning when mpv cannot even start.
  void Open(const OpenRequest& request, std::unique_ptr<VideoSurface> surface);

  void Play();
  void Pause();
  void Stop();                  // paused at the start
  void Seek(int position);      // 0..10000 of the duration, precise
  void BeginDragStep();         // a thumb drag moves: pause, and hold position reports
  void EndDrag();               // the thumb was let go: reports resume
  void StepFrame(bool forward);  // one frame, paused
  void Place(const VideoArea& area);

  // Ends the event thread, releases mpv (and so all of its threads) and then the surface.
  // GUI thread only; a second call does nothing.
  void Close();

 private:
  using Clock = std::chrono::steady_clock;

  void Run();  // the event thread
  void OnFirstRestart();
  void FailOpen();
  void OnSeekDone();
  void ReportIfDue();
  void Post(std::uint32_t wParam, std::int64_t lParam);
  void SignalDone();
  void SetPlayState(int playing);
  bool Playing() const;
  // Callers hold lock_ and have checked mpv_.
  void Command(std::initializer_list<const char*> args, std::uint64_t tag = 0);
  void SeekTo(double seconds);

  PlayerParams& params_;
  const int doneFd_;
  const std::uint32_t window_;
  std::unique_ptr<VideoSurface> surface_;

  std::mutex lock_;
  mpv_handle* mpv_ = nullptr;  // set on the GUI thread, cleared under lock_
  std::thread events_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> dragging_{false};
  std::atomic<bool> atEnd_{false};
  double constantFps_ = 0;
  double duration_ = 0;  // written before ready_, read after

  // Seeks are handed to mpv one at a time; while one runs only the newest target waits, so
  // a fast drag shows frames along the way instead of restarting every seek. Under lock_.
  bool seekRunning_ = false;
  Clock::time_point seekStarted_;
  double seekWaiting_ = -1;

  // Event thread only.
  bool fileLoaded_ = false;
  double timePos_ = -1;
  double reportedTimePos_ = -1;
  Clock::time_point reportedAt_;
};

}  // namespace quillet::vplayer
