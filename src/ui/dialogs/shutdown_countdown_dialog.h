// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts down before the computer is shut down at the end of a job, so the user can still
// stop it or shut down at once.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace quillet::ui {

inline constexpr int kCountdownLineId = 1011;

class ShutdownCountdownDialog : public QDialog {
  Q_OBJECT

 public:
  // The count starts when the dialog is first shown and goes down by one every
  // `tickMilliseconds`. When it would fall below 0, `shutDown` runs and the dialog closes
  // with OK; "Shut down" does the same at once; Cancel stops the count and never calls it.
  explicit ShutdownCountdownDialog(std::function<void()> shutDown, QWidget* parent = nullptr,
                                   int startSeconds = 30, int tickMilliseconds = 1000);

  int RemainingSeconds() const { return remaining_; }

  void accept() override;  // shuts down at once
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnTick();
  void ShutDownNow();

  std::function<void()> shutDown_;
  int remaining_;
  bool started_ = false;
  bool shutDownCalled_ = false;
  QTimer* timer_ = nullptr;
  QLabel* line_ = nullptr;
};

}  // namespace quillet::ui
