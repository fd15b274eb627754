// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Up/down arrows that step the value of a CNumEdit buddy within bounds.
#include <QPointer>
#include <QWidget>

namespace quillet::ui {

class CNumEdit;

class CNumSpinCtrl : public QWidget {
  Q_OBJECT

 public:
  explicit CNumSpinCtrl(QWidget* parent = nullptr);

  void SetBuddy(CNumEdit* buddy);
  CNumEdit* Buddy() const { return buddy_; }
  // Also given to the buddy, so the bounds agree.
  void SetRange(double lo, double hi);
  double Lower() const { return lo_; }
  double Upper() const { return hi_; }
  void SetDelta(double step);
  double Delta() const { return delta_; }

  // The buddy's value (the spin's own when it has no buddy).
  void SetPos(double pos);
  double Pos() const;

  // One step up (+) or down (-), never past the bounds.
  void StepBy(int steps);
  // Places the arrows inside the right edge of the buddy and keeps its text clear of them.
  void AlignToBuddy();

  QRect UpArrowRect() const;
  QRect DownArrowRect() const;
  QSize sizeHint() const override;

 signals:
  void PosChanged(double pos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int ArrowAt(const QPoint& point) const;  // +1 up, -1 down, 0 none

  QPointer<CNumEdit> buddy_;
  double lo_ = 0.0;
  double hi_ = 100.0;
  double delta_ = 1.0;
  double ownPos_ = 0.0;
  int pressed_ = 0;
  int hoverArrow_ = 0;
  int repeatTimer_ = 0;
  int wheelRemainder_ = 0;
};

}  // namespace quillet::ui
