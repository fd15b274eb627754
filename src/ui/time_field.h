// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A time typed as hh:mm:ss.fff. Enter (or leaving the field) takes what was typed; Up and
// Down, and the mouse wheel, move it by one frame. A text that is no time goes back to the
// last time the field held.
#include <QLineEdit>

namespace quillet::ui {

class TimeField : public QLineEdit {
  Q_OBJECT

 public:
  explicit TimeField(QWidget* parent = nullptr);

  void SetSeconds(double seconds);
  double Seconds() const { return seconds_; }
  // The length of one frame; 0 or less: a twenty-fifth of a second.
  void SetFrameLength(double seconds);

  QSize sizeHint() const override;

 signals:
  // The user gave a time, typed or stepped.
  void timeEntered(double seconds);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void TakeTypedText();
  void Step(int frames);

  double seconds_ = 0.0;
  double frameLength_ = 0.04;
  int wheelRemainder_ = 0;
};

}  // namespace quillet::ui
