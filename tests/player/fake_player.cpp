// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for vplayer.so with one rule: it opens the decode script and refuses anything
// else, so the bridge's choice between the two load paths shows. It writes every command it
// gets to "commands.log" beside the path it was loaded from (the test's own folder).
#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "protocol/posted_message.h"
#include "player/player_params.h"

namespace {

int g_done = -1;

struct CloseOnUnload {
  ~CloseOnUnload() {
    if (g_done >= 0) close(g_done);
  }
} g_closer;

void Log(int command) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Log), &info) == 0 || info.dli_fname == nullptr) return;
  std::string path = info.dli_fname;
  path = path.substr(0, path.find_last_of('/') + 1) + "commands.log";
  if (FILE* log = std::fopen(path.c_str(), "a")) {
    std::fprintf(log, "%d\n", command);
    std::fclose(log);
  }
}

void Signal() {
  const std::uint64_t one = 1;
  (void)write(g_done, &one, sizeof one);
}

}  // namespace

extern "C" void mplayer(quillet::PlayerParams* params) {
  Log(params->command);
  if (params->command == quillet::kPlayerOpen) {
    if (g_done >= 0) close(g_done);
    g_done = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    params->hDone = g_done;
    const std::size_t length = std::strlen(params->sourcePath);
    if (length > 4 && std::strcmp(params->sourcePath + length - 4, ".aok") == 0) {
      params->duration = 12.5;
      params->videoWidth = 640;
      params->videoHeight = 480;
      params->frameRate = 30.0f;
      params->loadResult = 1;
      const quillet::PostedMessage ready{quillet::WM_PLAYER_NOTIFY, quillet::kPlayerNotifyReady, 0};
      (void)write(static_cast<int>(params->hwndParent), &ready, sizeof ready);
    }
    Signal();
  } else if (params->command == quillet::kPlayerClose) {
    Signal();
  }
}

extern "C" void movewindow_proc() { Log(-1); }
