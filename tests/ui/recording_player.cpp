// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for vplayer.so for the window's tests: it opens any file as a video of 100 s at
// 25 frames per second, and writes each command it gets ("command seekPos") and each move
// ("move x y width height") to "player.log" beside the path it was loaded from.
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "protocol/posted_message.h"
#include "player/player_params.h"

namespace {

int g_done = -1;
quillet::PlayerParams* g_params = nullptr;

void Log(const std::string& line) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Log), &info) == 0 || info.dli_fname == nullptr) return;
  std::string path = info.dli_fname;
  path = path.substr(0, path.find_last_of('/') + 1) + "player.log";
  if (FILE* log = std::fopen(path.c_str(), "a")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

void Signal() {
  const std::uint64_t one = 1;
  (void)write(g_done, &one, sizeof one);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mplayer(quillet::PlayerParams* params) {
  Log(std::to_string(params->command) + " " + std::to_string(params->seekPos));
  switch (params->command) {
    case quillet::kPlayerOpen: {
      if (g_done >= 0) close(g_done);
      g_done = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      g_params = params;
      params->hDone = g_done;
      params->duration = 100.0;
      params->videoWidth = 640;
      params->videoHeight = 360;
      params->frameRate = 25.0f;
      params->loadResult = 1;
      params->playState = 0;
      const quillet::PostedMessage ready{quillet::WM_PLAYER_NOTIFY, quillet::kPlayerNotifyReady, 0};
      (void)write(static_cast<int>(params->hwndParent), &ready, sizeof ready);
      Signal();
      break;
    }
    case quillet::kPlayerClose:
      g_params = nullptr;
      Signal();
      break;
    case quillet::kPlayerPlay:
      params->playState = 1;
      break;
    case quillet::kPlayerPause:
    case quillet::kPlayerStop:
    case quillet::kPlayerFrameForward:
    case quillet::kPlayerFrameBackward:
      params->playState = 0;
      break;
    default:
      break;
  }
}

extern "C" __attribute__((visibility("default"))) void movewindow_proc() {
  if (g_params == nullptr) return;
  Log("move " + std::to_string(g_params->x) + " " + std::to_string(g_params->y) + " " +
      std::to_string(g_params->width) + " " + std::to_string(g_params->height));
}
