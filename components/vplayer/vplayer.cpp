// SPDX-License-Identifier: GPL-3.0-or-later
// The player component's two entry points. The window loads this library when it opens a
// video, drives it through the shared record, and unloads it after the close.
#include <dlfcn.h>
#include <mpv/client.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <string>

#include "protocol/decode_script_reader.h"
#include "player/player_params.h"
#include "player_session.h"
#include "video_surface.h"

namespace {

using namespace quillet;
using namespace quillet::vplayer;

struct Component {
  PlayerParams* params = nullptr;
  std::unique_ptr<PlayerSession> session;
  int doneFd = -1;

  // Runs when the window unloads the library, also when it does so without a close (after
  // a failed open): by then no thread of ours may be left to run code that goes away.
  ~Component() {
    session.reset();
    if (doneFd >= 0) close(doneFd);
  }
};

Component g_component;

std::string Text(const char* buffer, std::size_t capacity) {
  return std::string(buffer, strnlen(buffer, capacity));
}

// libmpv and the media libraries under it are not all made to be unloaded and loaded again
// (exit handlers, caches, per-thread data), and loading them takes time on every open.
// They stay once loaded; only this small library comes and goes with the window's videos.
void KeepMediaLibrariesLoaded() {
  static bool kept = false;
  if (kept) return;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&mpv_create), &info) != 0 && info.dli_fname != nullptr) {
    kept = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
  }
}

void SignalDone(int fd) {
  const std::uint64_t one = 1;
  if (fd >= 0) (void)write(fd, &one, sizeof one);
}

void Open(PlayerParams& params) {
  Component& c = g_component;
  c.session.reset();  // an open while another video is still open replaces it

  // A fresh handle for every open, stored before returning as the window expects.
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (c.doneFd >= 0) close(c.doneFd);
  c.doneFd = fd;
  c.params = &params;
  params.hDone = fd >= 0 ? fd : kNoDoneHandle;
  StoreLoadResult(params, 0);
  StorePlayState(params, 0);
  if (fd < 0) return;  // the window finds no handle to wait for and sees the failure

  KeepMediaLibrariesLoaded();
  // libmpv refuses to start under a locale whose decimal point is not '.', and a Qt
  // application sets the user's locale.
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  if (numeric == nullptr || std::strcmp(numeric, "C") != 0) std::setlocale(LC_NUMERIC, "C");

  OpenRequest request;
  request.path = Text(params.sourcePath, sizeof params.sourcePath);
  // A damaged script is opened as it stands, and fails to play like any other broken file.
  const DecodeScriptSource script = ReadDecodeScriptFile(request.path);
  if (script.kind == DecodeScriptKind::kScript) {
    request.path = script.videoPath;
    request.constantFps = script.framesPerSecond;
  }
  request.sound = HasScreen();
  const VideoArea area{params.x, params.y, params.width, params.height};
  std::unique_ptr<VideoSurface> surface =
      VideoSurface::Create(Text(params.title, sizeof params.title), area);

  c.session = std::make_unique<PlayerSession>(params, fd);
  c.session->Open(request, std::move(surface));
}

void Close(PlayerParams& params) {
  Component& c = g_component;
  c.session.reset();
  // The window waits for this handle even when nothing was open.
  if (c.doneFd < 0) {
    c.doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    params.hDone = c.doneFd >= 0 ? c.doneFd : kNoDoneHandle;
  }
  StorePlayState(params, 0);
  SignalDone(c.doneFd);
}

void Dispatch(PlayerParams& params) {
  PlayerSession* session = g_component.session.get();
  switch (params.command) {
    case kPlayerOpen:
      Open(params);
      return;
    case kPlayerClose:
      Close(params);
      return;
    default:
      break;
  }
  if (session == nullptr) return;
  switch (params.command) {
    case kPlayerPlay:
      session->Play();
      break;
    case kPlayerStop:
      session->Stop();
      break;
    case kPlayerPause:
      session->Pause();
      break;
    case kPlayerSeek:
      session->Seek(params.seekPos);
      break;
    case kPlayerDragStep:
      session->BeginDragStep();
      break;
    case kPlayerDragRelease:
      session->EndDrag();
      break;
    case kPlayerFrameForward:
      session->StepFrame(true);
      break;
    case kPlayerFrameBackward:
      session->StepFrame(false);
      break;
    default:
      break;  // unknown codes need no answer
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void mplayer(PlayerParams* params) {
  if (params == nullptr) return;
  // Nothing may unwind into the window, which knows nothing of C++ exceptions.
  try {
    Dispatch(*params);
  } catch (...) {
  }
}

// The video widget is a child of the window and moves with it; this only puts it back in
// its place and on top, should anything have moved or covered it.
__attribute__((visibility("default"))) void movewindow_proc() {
  Component& c = g_component;
  if (c.session == nullptr || c.params == nullptr) return;
  try {
    c.session->Place({c.params->x, c.params->y, c.params->width, c.params->height});
  } catch (...) {
  }
}

}  // extern "C"
