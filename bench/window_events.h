// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the window benchmarks, which drive the main window from outside its own loop: its
// events are run until a condition holds or the time is up.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

namespace quillet::bench {

inline void RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

}  // namespace quillet::bench
