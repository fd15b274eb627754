// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the player bridge hears that the player's done handle has been signalled without
// waiting for it: the owner's event loop watches the descriptor and calls back.
#include <functional>

namespace quillet {

class ReadyWatcher {
 public:
  virtual ~ReadyWatcher() = default;
  // Runs `ready` once, on the owner's thread, when `fd` is readable (or has gone bad). One
  // watch at a time: a new one replaces the last.
  virtual void WatchOnce(int fd, std::function<void()> ready) = 0;
  // Forgets the watch under way; its callback never runs.
  virtual void Cancel() = 0;
};

}  // namespace quillet
