// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for driving modal dialogs and message boxes from a test without waiting for a
// person: boxes are answered by a hook, dialogs are handled as soon as they open.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/message_box.h"

namespace quillet::testing {

// Records every message box and answers it with the next queued answer (OK, or No for a
// Yes/No box, when the queue is empty). Removes its hook when it goes away.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      boxes.push_back(request);
      if (onBox) onBox(request);
      if (!answers.empty()) {
        const ui::BoxAnswer answer = answers.front();
        answers.pop_front();
        return answer;
      }
      return request.buttons == ui::BoxButtons::kYesNo ? ui::BoxAnswer::kNo : ui::BoxAnswer::kOk;
    });
  }
  ~MessageBoxRecorder() { ui::SetMessageBoxHook({}); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    return texts;
  }

  std::vector<ui::MessageBoxRequest> boxes;
  std::deque<ui::BoxAnswer> answers;
  std::function<void(const ui::MessageBoxRequest&)> onBox;  // runs inside the box call
};

// Runs `action` on the next modal dialog that opens (other than `except`), polling the
// event loop; gives up after `timeoutMs`. A watcher that never fired is removed by
// CancelModalWatchers, so it cannot act on a later test's dialog.
inline void WhenModalOpens(std::function<void(QDialog*)> action, QWidget* except = nullptr,
                           int timeoutMs = 10000) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setObjectName("modal-watcher");
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(5);
  QObject::connect(timer, &QObject::destroyed, [clock] { delete clock; });
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action, except, timeoutMs] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    const bool found = dialog != nullptr && dialog != except && dialog->isVisible();
    if (!found && clock->elapsed() <= timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    if (found) action(dialog);
  });
  timer->start();
}

inline void CancelModalWatchers() {
  for (QTimer* timer :
       QCoreApplication::instance()->findChildren<QTimer*>("modal-watcher", Qt::FindDirectChildrenOnly)) {
    delete timer;
  }
}

// Lets queued events run for a while, e.g. for a timer to fire.
inline void RunEventsFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// Runs the event loop until `condition` holds or `milliseconds` have passed; whether it holds.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < milliseconds) RunEventsFor(5);
  return condition();
}

// Runs the event loop until every watcher of WhenModalOpens has acted or given up. Dialogs
// open without a loop of their own, so the code that opens one returns before the watcher
// handles it; what follows the dialog has run once this returns.
inline bool WaitForModalWatchers(int milliseconds = 12000) {
  return WaitFor(
      [] {
        for (const QTimer* timer : QCoreApplication::instance()->findChildren<QTimer*>(
                 "modal-watcher", Qt::FindDirectChildrenOnly)) {
          if (timer->isActive()) return false;
        }
        return true;
      },
      milliseconds);
}

}  // namespace quillet::testing
