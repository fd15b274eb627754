// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/shutdown_countdown_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/control_id.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

using testing::WhenModalOpens;

// Runs the shutdown countdown to its end, or cuts it short with one of its buttons, and counts the
// calls of the shutdown callback. OpenAndWait opens the dialog and lets events run until it
// finishes; a timer or watcher set up beforehand reads the line or presses a button meanwhile.
// Afterwards events run on for a while, to show that neither the count nor the callback goes on.
QPushButton* Button(QDialog* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// Opens the dialog as the window does, without a loop of its own, and waits for its end.
int OpenAndWait(QDialog& dialog) {
  // The spy is connected before the dialog opens, so an end that comes during open() is recorded
  // too.
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.open();
  // wait() looks only for a signal that comes after it is called, so after an early end it would
  // sit out the whole timeout.
  if (finished.isEmpty()) {
    EXPECT_TRUE(finished.wait(10000)) << "the dialog never closed";
  }
  return dialog.result();
}

TEST(ShutdownCountdownTest, CountsDownThenShutsDownOnce) {
  int calls = 0;
  std::vector<std::string> seen;
  ShutdownCountdownDialog dialog([&] { ++calls; }, nullptr, 3, 10);
  auto* line = FindControl<QLabel>(&dialog, kCountdownLineId);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "Your computer will be shut down after 3 seconds.");
  QTimer watcher;
  // Stopping the watcher here keeps "closed" as the last entry, which shows that the line reached
  // 0 seconds before the dialog went.
  QObject::connect(&dialog, &QDialog::finished, [&] {
    watcher.stop();
    seen.push_back("closed");
  });
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const std::string text = line->text().toStdString();
    // The watcher can fire many times on one text, so only a change is recorded.
    if (seen.empty() || seen.back() != text) seen.push_back(text);
  });
  watcher.start(1);

  EXPECT_EQ(OpenAndWait(dialog), QDialog::Accepted);
  testing::RunEventsFor(50);  // a stray tick after closing would call it again
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Your computer will be shut down after 3 seconds.",
                      "Your computer will be shut down after 2 seconds.",
                      "Your computer will be shut down after 1 seconds.",
                      "Your computer will be shut down after 0 seconds.", "closed"}));
}

TEST(ShutdownCountdownTest, ButtonsShutDownAtOnceOrNever) {
  struct Case {
    const char* button;
    int result;
    int calls;
  };
  for (const Case c : {Case{"Shut down", QDialog::Accepted, 1}, Case{"Cancel", QDialog::Rejected, 0}}) {
    int calls = 0;
    ShutdownCountdownDialog dialog([&] { ++calls; }, nullptr, 30, 10);
    EXPECT_EQ(dialog.windowTitle(), "Shutdown");
    // Has to be set up before OpenAndWait, which does not return until the dialog has closed.
    WhenModalOpens([&](QDialog* open) {
      EXPECT_EQ(open->findChild<QLabel*>()->text(), "Waiting......");
      QPushButton* button = Button(open, c.button);
      ASSERT_NE(button, nullptr) << c.button;
      button->click();
    });
    EXPECT_EQ(OpenAndWait(dialog), c.result) << c.button;
    EXPECT_EQ(calls, c.calls) << c.button;
    // Read after the dialog has closed; a timer still running would lower it while the events
    // below are handled.
    const int left = dialog.RemainingSeconds();
    testing::RunEventsFor(60);
    EXPECT_EQ(calls, c.calls) << c.button;
    EXPECT_EQ(dialog.RemainingSeconds(), left) << "the count goes on after " << c.button;
  }
}

}  // namespace
}  // namespace quillet::ui
