// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/time_field.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWheelEvent>
#include <algorithm>

#include "core/time_text.h"
#include "ui/qt_text.h"

namespace quillet::ui {

TimeField::TimeField(QWidget* parent) : QLineEdit(parent) {
  // Only digits, up to two colons and one decimal point of up to three digits get in.
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral(R"(\d{0,9}(:\d{0,2}){0,2}(\.\d{0,3})?)")), this));
  setAlignment(Qt::AlignCenter);
  setText(FromStd(FormatPreciseTime(0)));
  connect(this, &QLineEdit::editingFinished, this, &TimeField::TakeTypedText);
}

void TimeField::SetSeconds(double seconds) {
  seconds_ = std::max(0.0, seconds);
  setText(FromStd(FormatPreciseTime(seconds_)));
}

void TimeField::SetFrameLength(double seconds) { frameLength_ = seconds > 0 ? seconds : 0.04; }

QSize TimeField::sizeHint() const {
  const QSize base = QLineEdit::sizeHint();
  const int text = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000"));
  return QSize(text + 16, base.height());
}

void TimeField::TakeTypedText() {
  double typed = 0;
  if (!ParsePreciseTime(text().toStdString(), typed)) {
    SetSeconds(seconds_);
    return;
  }
  const bool changed = FromStd(FormatPreciseTime(typed)) != FromStd(FormatPreciseTime(seconds_));
  SetSeconds(typed);
  if (changed) emit timeEntered(seconds_);
}

void TimeField::Step(int frames) {
  // A half-typed text is taken first, so the step starts where the user sees it.
  double typed = seconds_;
  if (ParsePreciseTime(text().toStdString(), typed)) seconds_ = typed;
  SetSeconds(seconds_ + frames * frameLength_);
  emit timeEntered(seconds_);
}

void TimeField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    Step(event->key() == Qt::Key_Up ? 1 : -1);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TimeField::wheelEvent(QWheelEvent* event) {
  // One frame per whole notch, however finely the wheel reports.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  if (notches != 0) Step(notches);
  event->accept();
}

}  // namespace quillet::ui
