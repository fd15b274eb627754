// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An edit field for a decimal value between a lower and an upper bound. Typing is limited
// to digits and one decimal point; the value read is the text's leading number, clamped.
#include <QLineEdit>

namespace quillet::ui {

class CNumEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CNumEdit(QWidget* parent = nullptr);

  void SetRange(double lo, double hi);
  double Lower() const { return lo_; }
  double Upper() const { return hi_; }

  // Empty or unreadable text counts as the lower bound.
  double Value() const;
  // Clamps into the range; whole numbers show without decimals ("4").
  void SetValue(double value);

  static QString FormatValue(double value);

 signals:
  // Up/Down keys and the mouse wheel ask for one step up (+1) or down (-1); a buddy spin
  // control answers it.
  void StepRequested(int steps);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  double lo_ = 0.0;
  double hi_ = 100.0;
  int wheelRemainder_ = 0;
};

}  // namespace quillet::ui
