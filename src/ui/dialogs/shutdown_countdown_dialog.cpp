// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/shutdown_countdown_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "core/format_text.h"
#include "ui/kit/control_id.h"

namespace quillet::ui {
namespace {

// Counts down on a timer and then runs the callback it was given, at most once, unless the user
// cancels first. showEvent starts the timer, and OnTick lowers remaining_ and renews the line of
// text. The end of the count and the "Shut down" button both lead to ShutDownNow, which runs the
// callback and closes the dialog as accepted. Cancel goes through done, which only stops the timer
// and closes.
QString CountdownText(int seconds) {
  return QCoreApplication::translate("quillet::ui::ShutdownCountdownDialog",
                                     "Your computer will be shut down after %1 seconds.")
      .arg(seconds);
}

}  // namespace

ShutdownCountdownDialog::ShutdownCountdownDialog(std::function<void()> shutDown, QWidget* parent,
                                                 int startSeconds, int tickMilliseconds)
    : QDialog(parent), shutDown_(std::move(shutDown)), remaining_(startSeconds) {
  setWindowTitle(tr("Shutdown"));

  auto* waiting = new QLabel(tr("Waiting......"), this);
  line_ = new QLabel(CountdownText(remaining_), this);
  SetControlId(line_, kCountdownLineId);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* shutDownButton = buttons->addButton(tr("Shut down"), QDialogButtonBox::AcceptRole);
  QPushButton* cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  // Return must not cut the count short; the safe choice is the default.
  shutDownButton->setAutoDefault(false);
  cancelButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &ShutdownCountdownDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ShutdownCountdownDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(waiting);
  layout->addWidget(line_);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  setMinimumWidth(360);

  // Created here but not started, so time spent before the dialog is shown does not count.
  timer_ = new QTimer(this);
  timer_->setInterval(tickMilliseconds);
  connect(timer_, &QTimer::timeout, this, &ShutdownCountdownDialog::OnTick);
}

void ShutdownCountdownDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog that is hidden and shown again gets another show event; without the flag that would
  // restart the running interval.
  if (!started_) {
    started_ = true;
    timer_->start();
  }
}

void ShutdownCountdownDialog::OnTick() {
  --remaining_;
  // Zero is still shown for one whole tick. From 30 seconds at 1000 ms, the 30th tick shows 0 and
  // the 31st runs the callback.
  if (remaining_ < 0) {
    ShutDownNow();
    return;
  }
  line_->setText(CountdownText(remaining_));
}

void ShutdownCountdownDialog::ShutDownNow() {
  // Stopped before the callback, so that no further tick arrives if the callback runs an event
  // loop.
  timer_->stop();
  if (!shutDownCalled_) {
    // Set before the call, so that a second accept arriving during the callback cannot run it
    // again.
    shutDownCalled_ = true;
    // An empty callback is skipped, and the dialog still closes as accepted.
    if (shutDown_) shutDown_();
  }
  QDialog::done(Accepted);
}

void ShutdownCountdownDialog::accept() { ShutDownNow(); }

// QDialog's reject calls this virtual method, so Cancel, Escape and closing the window all stop
// the timer here without running the callback.
void ShutdownCountdownDialog::done(int result) {
  timer_->stop();
  QDialog::done(result);
}

}  // namespace quillet::ui
