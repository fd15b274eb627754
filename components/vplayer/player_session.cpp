// SPDX-License-Identifier: GPL-3.0-or-later
#include "player_session.h"

#include <mpv/client.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "protocol/posted_message.h"

namespace quillet::vplayer {
namespace {

// Long enough for a slow disk or a network share, short enough that a file mpv chokes on
// never keeps the window waiting for good.
constexpr auto kOpenPatience = std::chrono::seconds(20);
// Several reports a second keep the thumb and the position label moving smoothly.
constexpr auto kReportInterval = std::chrono::milliseconds(100);
// A seek that mpv never reports as finished must not hold up the ones after it.
constexpr auto kSeekPatience = std::chrono::milliseconds(1000);

constexpr std::uint64_t kTimePosProperty = 1;
constexpr std::uint64_t kAtEndProperty = 2;
constexpr std::uint64_t kSeekReply = 3;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::string Decimal(double value) {
  char text[64];
  // to_chars does not depend on the process's locale.
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

}  // namespace

PlayerSession::PlayerSession(PlayerParams& params, int doneFd)
    : params_(params), doneFd_(doneFd), window_(params.hwndParent) {}

PlayerSession::~PlayerSession() { Close(); }

void PlayerSession::Open(const OpenRequest& request, std::unique_ptr<VideoSurface> surface) {
  surface_ = std::move(surface);
  constantFps_ = request.constantFps;

  mpv_handle* mpv = mpv_create();
  if (mpv == nullptr) {
    SignalDone();
    return;
  }
  auto set = [mpv](const char* name, const char* value) {
    return mpv_set_option_string(mpv, name, value) >= 0;
  };
  // Nothing from the user's own mpv set-up, no key bindings, no on-screen display: the
  // window owns all controls. The first frame shows paused, and the end of the video
  // stays on screen so it can be sought back into.
  set("config", "no");
  set("terminal", "no");
  set("load-scripts", "no");
  set("ytdl", "no");
  set("input-default-bindings", "no");
  set("input-vo-keyboard", "no");
  set("input-cursor", "no");
  set("cursor-autohide", "no");
  set("osd-level", "0");
  set("sub-auto", "no");
  set("audio-file-auto", "no");
  set("cover-art-auto", "no");
  set("idle", "yes");
  set("pause", "yes");
  set("keep-open", "yes");
  set("hr-seek", "yes");
  // No sound card must not mean no playback.
  set("audio-fallback-to-null", "yes");
  // Where nobody watches, nobody listens: no sound server is asked (and no state of its
  // own is made in the user's folders), while playback keeps the same clock.
  if (!request.sound) set("ao", "null");

  bool configured = true;
  if (surface_) {
    // mpv's automatic choice falls back to an output that opens its own window when the
    // GPU output is refused; x11 is the fallback that draws into ours. The GPU output only
    // tries OpenGL on X11: its other contexts cannot draw into an X11 window anyway, and
    // probing them (DRM, Vulkan on the bare display) under a software renderer brought the
    // X connection of the whole program down.
    std::int64_t windowId = surface_->NativeWindowId();
    configured = set("vo", "gpu,x11") && set("gpu-context", "x11egl") &&
                 mpv_set_option(mpv, "wid", MPV_FORMAT_INT64, &windowId) >= 0;
  } else {
    configured = set("vo", "null");
  }
  if (configured && constantFps_ > 0) {
    configured = set("vf", ("fps=" + Decimal(constantFps_)).c_str());
  }
  if (!configured || mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    SignalDone();
    return;
  }
  mpv_observe_property(mpv, kTimePosProperty, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(mpv, kAtEndProperty, "eof-reached", MPV_FORMAT_FLAG);

  {
    std::lock_guard hold(lock_);
    mpv_ = mpv;
    Command({"loadfile", request.path.c_str()});
  }
  try {
    events_ = std::thread(&PlayerSession::Run, this);
  } catch (...) {
    {
      std::lock_guard hold(lock_);
      mpv_ = nullptr;
    }
    mpv_terminate_destroy(mpv);
    SignalDone();
  }
}

void PlayerSession::Run() {
  const Clock::time_point openDeadline = Clock::now() + kOpenPatience;
  while (!stopping_) {
    double wait = 0.25;
    if (!ready_) {
      wait = std::min(wait, std::max(0.0, Seconds(openDeadline - Clock::now())));
    } else if (Playing() && !dragging_) {
      wait = std::max(0.01, Seconds(reportedAt_ + kReportInterval - Clock::now()));
    }
    const mpv_event* event = mpv_wait_event(mpv_, wait);
    if (stopping_) return;

    switch (event->event_id) {
      case MPV_EVENT_FILE_LOADED:
        fileLoaded_ = true;
        break;
      case MPV_EVENT_PLAYBACK_RESTART:
        if (ready_) {
          // While it seeks mpv gives the seek's target as its time; the picture it came to
          // has its own, which the notice of it may bring only after this report.
          double shown = 0;
          if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &shown) >= 0) timePos_ = shown;
          OnSeekDone();
        } else if (fileLoaded_) {
          OnFirstRestart();
          if (!ready_) return;
        }
        break;
      case MPV_EVENT_END_FILE:
      case MPV_EVENT_SHUTDOWN:
        // Before the first frame: the file is no video mpv can play. Later (a file that
        // breaks off while playing) the player simply has nothing more to show.
        if (!ready_) {
          FailOpen();
          return;
        }
        if (event->event_id == MPV_EVENT_SHUTDOWN) return;
        SetPlayState(0);
        break;
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        if (event->reply_userdata == kTimePosProperty) {
          if (property->format == MPV_FORMAT_DOUBLE) {
            timePos_ = *static_cast<double*>(property->data);
          }
        } else if (event->reply_userdata == kAtEndProperty &&
                   property->format == MPV_FORMAT_FLAG) {
          const bool atEnd = *static_cast<int*>(property->data) != 0;
          if (atEnd && !ready_) {
            // Came to the end without a single frame to show: a damaged file.
            FailOpen();
            return;
          }
          atEnd_ = atEnd;
          if (atEnd) {
            SetPlayState(0);
            OnSeekDone();
            if (!dragging_) {
              Post(kPlayerNotifyPosition, kTimelineScale);
              reportedTimePos_ = timePos_;
              reportedAt_ = Clock::now();
            }
          }
        }
        break;
      }
      case MPV_EVENT_COMMAND_REPLY:
        if (event->reply_userdata == kSeekReply && event->error < 0) OnSeekDone();
        break;
      default:
        break;
    }

    if (!ready_) {
      if (Clock::now() >= openDeadline) {
        FailOpen();
        return;
      }
    } else {
      ReportIfDue();
    }
  }
}

void PlayerSession::OnFirstRestart() {
  double duration = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t shownWidth = 0;
  int albumArt = 0;
  mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &duration);
  mpv_get_property(mpv_, "width", MPV_FORMAT_INT64, &width);
  mpv_get_property(mpv_, "height", MPV_FORMAT_INT64, &height);
  // The size as shown: pixel aspect applied, and turned by a rotation tag. Sizes and shapes
  // are chosen from it, so a portrait phone video stays portrait.
  std::int64_t displayWidth = 0;
  std::int64_t displayHeight = 0;
  mpv_get_property(mpv_, "dwidth", MPV_FORMAT_INT64, &displayWidth);
  mpv_get_property(mpv_, "dheight", MPV_FORMAT_INT64, &displayHeight);
  // A file whose frames do not decode still gets this far, with nothing on the output.
  mpv_get_property(mpv_, "video-out-params/w", MPV_FORMAT_INT64, &shownWidth);
  // A still picture inside a music file is shown as a video track; it is not a video.
  mpv_get_property(mpv_, "current-tracks/video/albumart", MPV_FORMAT_FLAG, &albumArt);
  const auto hasTrack = [this](const char* name) {
    char* track = mpv_get_property_string(mpv_, name);
    const bool has = track != nullptr && std::strcmp(track, "no") != 0;
    mpv_free(track);
    return has;
  };
  const bool pictures = hasTrack("vid") && albumArt == 0;
  // Sound without pictures opens too, with no size: the window can still mark a range, and
  // the job says what it can do with it.
  const bool soundOnly = !pictures && hasTrack("aid");

  if ((!pictures && !soundOnly) ||
      (pictures && (width <= 0 || height <= 0 || shownWidth <= 0)) ||
      !std::isfinite(duration) || duration <= 0) {
    FailOpen();
    return;
  }
  if (soundOnly) displayWidth = displayHeight = width = height = 0;

  double fps = soundOnly ? 0.0 : constantFps_;
  if (!soundOnly) {
    if (fps <= 0) mpv_get_property(mpv_, "container-fps", MPV_FORMAT_DOUBLE, &fps);
    // Streams that carry no nominal rate: what the frames' timestamps say.
    if (!(fps > 0)) mpv_get_property(mpv_, "estimated-vf-fps", MPV_FORMAT_DOUBLE, &fps);
  }

  duration_ = duration;
  params_.duration = duration;
  const bool shown = displayWidth > 0 && displayHeight > 0;
  params_.videoWidth = static_cast<std::int32_t>(shown ? displayWidth : width);
  params_.videoHeight = static_cast<std::int32_t>(shown ? displayHeight : height);
  params_.frameRate = static_cast<float>(fps > 0 ? fps : 0);
  StoreLoadResult(params_, 1);
  ready_ = true;
  // The window reads `duration` when this report arrives: it was written above.
  Post(kPlayerNotifyReady, 0);
  // The window puts the thumb at the start for the ready report; the position it stands
  // for needs no report of its own, however late mpv's own notice of it comes.
  mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &timePos_);
  reportedTimePos_ = timePos_;
  reportedAt_ = Clock::now();
  SignalDone();
}

void PlayerSession::FailOpen() {
  mpv_handle* mpv;
  {
    std::lock_guard hold(lock_);
    mpv = std::exchange(mpv_, nullptr);
  }
  // Released here, not at the close: after a failed open the window frees the library
  // without another command, so nothing of mpv may outlive this signal.
  if (mpv != nullptr) mpv_terminate_destroy(mpv);
  SetPlayState(0);
  SignalDone();
}

void PlayerSession::Close() {
  stopping_ = true;
  {
    std::lock_guard hold(lock_);
    if (mpv_ != nullptr) mpv_wakeup(mpv_);
  }
  if (events_.joinable()) events_.join();
  mpv_handle* mpv;
  {
    std::lock_guard hold(lock_);
    mpv = std::exchange(mpv_, nullptr);
  }
  // Joins mpv's own threads before it returns.
  if (mpv != nullptr) mpv_terminate_destroy(mpv);
  // Only now that nothing draws into it.
  surface_.reset();
  SetPlayState(0);
}

void PlayerSession::Play() {
  std::lock_guard hold(lock_);
  if (mpv_ == nullptr) return;
  // Play at the end starts over, as a player's Play button does.
  if (atEnd_.exchange(false)) Command({"seek", "0", "absolute+exact"});
  Command({"set", "pause", "no"});
  SetPlayState(1);
}

void PlayerSession::Pause() {
  std::lock_guard hold(lock_);
  if (mpv_ == nullptr) return;
  Command({"set", "pause", "yes"});
  SetPlayState(0);
}

void PlayerSession::Stop() {
  std::lock_guard hold(lock_);
  if (mpv_ == nullptr) return;
  Command({"set", "pause", "yes"});
  SetPlayState(0);
  // A drag's seek still waiting must not carry the picture away from the start again.
  seekWaiting_ = -1;
  atEnd_ = false;
  Command({"seek", "0", "absolute+exact"});
}

void PlayerSession::Seek(int position) {
  std::lock_guard hold(lock_);
  if (mpv_ == nullptr || !ready_) return;
  const double target =
      std::clamp(position, 0, kTimelineScale) / static_cast<double>(kTimelineScale) * duration_;
  if (seekRunning_ && Clock::now() - seekStarted_ < kSeekPatience) {
    seekWaiting_ = target;
    return;
  }
  SeekTo(target);
}

void PlayerSession::SeekTo(double seconds) {
  seekRunning_ = true;
  seekStarted_ = Clock::now();
  const std::string target = Decimal(seconds);
  Command({"seek", target.c_str(), "absolute+exact"}, kSeekReply);
}

void PlayerSession::OnSeekDone() {
  std::lock_guard hold(lock_);
  seekRunning_ = false;
  if (mpv_ != nullptr && seekWaiting_ >= 0) SeekTo(std::exchange(seekWaiting_, -1));
}

void PlayerSession::BeginDragStep() {
  // While the thumb is under the mouse the reports would pull it back; and the picture
  // should follow the thumb, not run on from it.
  dragging_ = true;
  std::lock_guard hold(lock_);
  if (mpv_ == nullptr) return;
  if (Playing()) Command({"set", "pause", "yes"});
  SetPlayState(0);
}

void PlayerSession::EndDrag() {
  dragging_ = false;
  std::lock_guard hold(lock_);
  // The event thread reports where the drag ended without waiting for its next event.
  if (mpv_ != nullptr) mpv_wakeup(mpv_);
}

void PlayerSession::StepFrame(bool forward) {
  std::lock_guard hold(lock_);
  if (mpv_ == nullptr || !ready_) return;
  Command({forward ? "frame-step" : "frame-back-step"});
  SetPlayState(0);
}

void PlayerSession::Place(const VideoArea& area) {
  if (surface_) surface_->Place(area);
}

void PlayerSession::ReportIfDue() {
  if (dragging_ || atEnd_ || timePos_ < 0 || !(duration_ > 0)) return;
  if (timePos_ == reportedTimePos_) return;
  const Clock::time_point now = Clock::now();
  // Paused, every change is a seek or a step the user wants to see at once.
  if (Playing() && now - reportedAt_ < kReportInterval) return;
  {
    // Only where seeking has come to rest: a passing stop would pull the thumb back.
    std::lock_guard hold(lock_);
    if (seekWaiting_ >= 0 || (seekRunning_ && now - seekStarted_ < kSeekPatience)) return;
  }
  const double fraction = std::clamp(timePos_ / duration_, 0.0, 1.0);
  Post(kPlayerNotifyPosition, std::llround(fraction * kTimelineScale));
  // The picture's own time: a mark set here lands on this frame, not on the position's.
  Post(kPlayerNotifyShownFrame, std::llround(timePos_ * 1e6));
  reportedTimePos_ = timePos_;
  reportedAt_ = now;
}

void PlayerSession::Post(std::uint32_t wParam, std::int64_t lParam) {
  // As for the tools: only a pipe is a window, and a full one loses the notice.
  PostWindowMessage(window_, WM_PLAYER_NOTIFY, wParam, lParam);
}

void PlayerSession::SignalDone() {
  std::atomic_thread_fence(std::memory_order_release);
  const std::uint64_t one = 1;
  while (write(doneFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void PlayerSession::SetPlayState(int playing) {
  StorePlayState(params_, playing);
}

bool PlayerSession::Playing() const {
  return PlayStateOf(params_) == 1;
}

void PlayerSession::Command(std::initializer_list<const char*> args, std::uint64_t tag) {
  const char* argv[8] = {};
  std::size_t n = 0;
  for (const char* arg : args) {
    if (n + 1 < std::size(argv)) argv[n++] = arg;
  }
  mpv_command_async(mpv_, tag, argv);
}

}  // namespace quillet::vplayer
