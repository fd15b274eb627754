// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ready_notifier.h"

namespace quillet::ui {

void ReadyNotifier::WatchOnce(int fd, std::function<void()> ready) {
  Cancel();
  ready_ = std::move(ready);
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    // Once: the notifier goes (later, outside its own signal) before the callback, which
    // may watch again.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    std::function<void()> ready = std::move(ready_);
    ready_ = nullptr;
    if (ready) ready();
  });
}

void ReadyNotifier::Cancel() {
  ready_ = nullptr;
  notifier_.reset();
}

}  // namespace quillet::ui
