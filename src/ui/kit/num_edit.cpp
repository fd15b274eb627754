// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/num_edit.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace quillet::ui {

// Keeps a typed number within lo_ and hi_: a validator filters typing, Value() reads the text back
// clamped, and SetValue() writes it in short form. Up, Down and whole wheel notches leave the text
// alone here and go out as StepRequested for a listener to answer. SetRange() does not touch the
// shown text either; the next SetValue() brings it into the new bounds.
CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this));
  // Leaving the field shows what will be used, so nothing out of range stays on screen.
  connect(this, &QLineEdit::editingFinished, this, [this] { SetValue(Value()); });
}

void CNumEdit::SetRange(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  lo_ = lo;
  hi_ = hi;
}

double CNumEdit::Value() const {
  static const QRegularExpression leading(QStringLiteral("^\\s*([0-9]*\\.?[0-9]*)"));
  const QString number = leading.match(text()).captured(1);
  bool ok = false;
  const double value = number.toDouble(&ok);
  // Empty text and a lone "." pass the validator but do not convert, so they end here.
  if (!ok || !std::isfinite(value)) return lo_;
  return std::clamp(value, lo_, hi_);
}

QString CNumEdit::FormatValue(double value) {
  // Whole values below 1e15 fit a long long exactly, so 4.0 prints as "4".
  if (std::abs(value) < 1e15 && value == std::floor(value)) {
    return QString::number(static_cast<long long>(value));
  }
  // Six decimals, then the zeros go: 2.5 becomes "2.500000" and then "2.5".
  QString text = QString::number(value, 'f', 6);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  // 3.0000001 rounds to "3.000000", which the loop cuts to "3.".
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

void CNumEdit::SetValue(double value) {
  if (!std::isfinite(value)) value = lo_;
  const QString shown = FormatValue(std::clamp(value, lo_, hi_));
  // setText moves the cursor and clears the undo history, so equal text is left alone.
  if (shown != text()) setText(shown);
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    emit StepRequested(event->key() == Qt::Key_Up ? 1 : -1);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CNumEdit::wheelEvent(QWheelEvent* event) {
  if (!isEnabled() || isReadOnly() || event->angleDelta().y() == 0) {
    QLineEdit::wheelEvent(event);
    return;
  }
  // Fine-grained wheels and touch pads send parts of a notch; whole notches step.
  wheelRemainder_ += event->angleDelta().y();
  // Division truncates toward zero: -150 gives one step down and leaves -30 for the next event.
  const int steps = wheelRemainder_ / 120;
  wheelRemainder_ -= steps * 120;
  if (steps != 0) emit StepRequested(steps);
  event->accept();
}

}  // namespace quillet::ui
