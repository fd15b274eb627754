// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's ReadyWatcher: a socket notifier in its event loop.
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "player/ready_watcher.h"

namespace quillet::ui {

class ReadyNotifier : public ReadyWatcher {
 public:
  void WatchOnce(int fd, std::function<void()> ready) override;
  void Cancel() override;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> ready_;
};

}  // namespace quillet::ui
