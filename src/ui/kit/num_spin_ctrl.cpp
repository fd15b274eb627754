// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/num_spin_ctrl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

#include "ui/kit/num_edit.h"

namespace quillet::ui {
namespace {

// Draws two arrows and turns clicks, held presses, wheel notches and the buddy's StepRequested
// into StepBy(), which clamps, writes through SetPos() and reports a real change with PosChanged.
// While there is a buddy, its text holds the position; ownPos_ stands in otherwise. SetBuddy() has
// to come before AlignToBuddy(), which lays the arrows over the field and installs the watcher
// that keeps them there.
constexpr int kWidth = 15;
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;

// Keeps the arrows on the buddy's right edge when the buddy moves, resizes, shows or hides.
class BuddyWatcher : public QObject {
 public:
  BuddyWatcher(CNumSpinCtrl* spin, QObject* parent) : QObject(parent), spin_(spin) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        spin_->AlignToBuddy();
        break;
      case QEvent::Show:
      case QEvent::Hide:
        spin_->setVisible(event->type() == QEvent::Show);
        break;
      default:
        break;
    }
    // The base class returns false, so the buddy still gets the event.
    return QObject::eventFilter(watched, event);
  }

 private:
  CNumSpinCtrl* spin_;
};

}  // namespace

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events come only while a button is held, and hovering would not light
  // an arrow.
  setMouseTracking(true);
  // Clicking an arrow must not take the keyboard focus away from the field.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  resize(kWidth, 22);
}

void CNumSpinCtrl::SetBuddy(CNumEdit* buddy) {
  // Cuts the old buddy's StepRequested, or its keys would go on stepping this control.
  if (buddy_ != nullptr) disconnect(buddy_, nullptr, this, nullptr);
  buddy_ = buddy;
  if (buddy == nullptr) return;
  buddy->SetRange(lo_, hi_);
  connect(buddy, &CNumEdit::StepRequested, this, &CNumSpinCtrl::StepBy);
}

void CNumSpinCtrl::SetRange(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  lo_ = lo;
  hi_ = hi;
  ownPos_ = std::clamp(ownPos_, lo_, hi_);
  if (buddy_ != nullptr) buddy_->SetRange(lo, hi);
  update();
}

void CNumSpinCtrl::SetDelta(double step) { delta_ = step; }

void CNumSpinCtrl::SetPos(double pos) {
  pos = std::clamp(pos, lo_, hi_);
  // Kept beside the buddy's text because the QPointer turns null when the field is destroyed;
  // Pos() then falls back to this value.
  ownPos_ = pos;
  if (buddy_ != nullptr) buddy_->SetValue(pos);
  update();
}

double CNumSpinCtrl::Pos() const {
  // The buddy's range can also be set directly, so its value is clamped again to the bounds held
  // here.
  if (buddy_ != nullptr) return std::clamp(buddy_->Value(), lo_, hi_);
  return ownPos_;
}

void CNumSpinCtrl::StepBy(int steps) {
  if (!isEnabled() || steps == 0) return;
  if (buddy_ != nullptr && (!buddy_->isEnabled() || buddy_->isReadOnly())) return;
  const double before = Pos();
  // From 98 with a delta of 1 and an upper bound of 100, five steps give 103, clamped to 100. A
  // further step up leaves 100 unchanged and emits nothing.
  const double after = std::clamp(before + steps * delta_, lo_, hi_);
  SetPos(after);
  // With the text selected, the next typed digit replaces the stepped value.
  if (buddy_ != nullptr) buddy_->selectAll();
  if (after != before) emit PosChanged(after);
}

void CNumSpinCtrl::AlignToBuddy() {
  if (buddy_ == nullptr) return;
  // setParent hides the widget; the setVisible at the end brings it back.
  if (parentWidget() == nullptr) setParent(buddy_->parentWidget());
  if (parentWidget() == nullptr) return;
  // The object name marks the watcher as installed, so the repeated calls from its own eventFilter
  // do not add another.
  if (findChild<QObject*>(QStringLiteral("buddy_watcher")) == nullptr) {
    auto* watcher = new BuddyWatcher(this, this);
    watcher->setObjectName(QStringLiteral("buddy_watcher"));
    buddy_->installEventFilter(watcher);
  }
  const QRect box = buddy_->geometry();
  // setGeometry counts from the spin's parent, so a buddy under another parent has its corner
  // mapped through global coordinates.
  const QPoint topLeft =
      buddy_->parentWidget() == parentWidget() || buddy_->parentWidget() == nullptr
          ? box.topLeft()
          : parentWidget()->mapFromGlobal(buddy_->parentWidget()->mapToGlobal(box.topLeft()));
  // Inside the buddy's frame, so the pair reads as one control.
  const int inset = buddy_->hasFrame() ? 1 : 0;
  // At most half the field, but no less than 8 pixels: a field 60 wide gives 15, one 20 wide gives
  // 10, and one 10 wide gives 8.
  const int width = std::min(kWidth, std::max(8, box.width() / 2));
  setGeometry(topLeft.x() + box.width() - width - inset, topLeft.y() + inset, width,
              box.height() - 2 * inset);
  buddy_->setTextMargins(0, 0, width, 0);
  // The arrows overlap the field, so they must lie above it to be seen and clicked.
  raise();
  // isHidden rather than isVisible: a field in a window not yet shown is invisible but not hidden,
  // and its arrows should appear with it.
  setVisible(!buddy_->isHidden());
}

QRect CNumSpinCtrl::UpArrowRect() const { return QRect(0, 0, width(), height() / 2); }

QRect CNumSpinCtrl::DownArrowRect() const {
  // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11, leaving no dead
  // row.
  return QRect(0, height() / 2, width(), height() - height() / 2);
}

QSize CNumSpinCtrl::sizeHint() const { return QSize(kWidth, 22); }

int CNumSpinCtrl::ArrowAt(const QPoint& point) const {
  if (UpArrowRect().contains(point)) return 1;
  if (DownArrowRect().contains(point)) return -1;
  return 0;
}

void CNumSpinCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPalette& pal = palette();
  const bool enabled = isEnabled() && (buddy_ == nullptr || buddy_->isEnabled());

  painter.fillRect(rect(), pal.color(QPalette::Base));
  QColor divider = pal.color(QPalette::Mid);
  divider.setAlpha(140);
  painter.setPen(QPen(divider, 1.0));
  painter.drawLine(QPointF(0.5, 2), QPointF(0.5, height() - 2));

  const double pos = Pos();
  for (int arrow : {1, -1}) {
    const QRect area = arrow > 0 ? UpArrowRect() : DownArrowRect();
    // An arrow that can go no further is drawn as disabled and gets no hover or press fill.
    const bool atBound = arrow > 0 ? pos >= hi_ : pos <= lo_;
    const bool live = enabled && !atBound;
    if (live && (hoverArrow_ == arrow || pressed_ == arrow)) {
      QColor fill = pal.color(QPalette::Highlight);
      fill.setAlpha(pressed_ == arrow ? 90 : 40);
      painter.fillRect(area.adjusted(1, 0, 0, 0), fill);
    }
    // Both chevrons move half a pixel toward the line between the arrows.
    const QPointF c = QRectF(area).center() + QPointF(0.5, arrow > 0 ? 0.5 : -0.5);
    const qreal w = std::min<qreal>(3.5, width() / 4.0);
    const qreal h = std::min<qreal>(2.0, area.height() / 4.0);
    QPainterPath chevron;
    // The sign of arrow flips the shape: y grows downward, so for 1 the ends lie h below the
    // centre and the tip h above it, and for -1 the reverse.
    chevron.moveTo(c.x() - w, c.y() + arrow * h);
    chevron.lineTo(c.x(), c.y() - arrow * h);
    chevron.lineTo(c.x() + w, c.y() + arrow * h);
    QColor ink = pal.color(QPalette::Active, QPalette::Text);
    if (!live) ink = pal.color(QPalette::Disabled, QPalette::Text).lighter(115);
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
  }
}

void CNumSpinCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = ArrowAt(event->position().toPoint());
  if (pressed_ != 0) {
    // The first step comes at once; the longer first delay then keeps a short click from counting
    // twice.
    StepBy(pressed_);
    if (repeatTimer_ != 0) killTimer(repeatTimer_);
    repeatTimer_ = startTimer(kFirstRepeatMs);
  }
  update();
}

void CNumSpinCtrl::mouseReleaseEvent(QMouseEvent*) {
  pressed_ = 0;
  if (repeatTimer_ != 0) killTimer(repeatTimer_);
  repeatTimer_ = 0;
  update();
}

void CNumSpinCtrl::mouseMoveEvent(QMouseEvent* event) {
  const int arrow = ArrowAt(event->position().toPoint());
  if (arrow != hoverArrow_) {
    hoverArrow_ = arrow;
    update();
  }
}

void CNumSpinCtrl::leaveEvent(QEvent*) {
  hoverArrow_ = 0;
  update();
}

void CNumSpinCtrl::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels and touch pads send parts of a notch; whole notches step.
  wheelRemainder_ += event->angleDelta().y();
  // Three events of 50 units add up to 150: one step, with 30 kept for later.
  const int steps = wheelRemainder_ / 120;
  wheelRemainder_ -= steps * 120;
  if (steps != 0) StepBy(steps);
  event->accept();
}

void CNumSpinCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() != repeatTimer_) return QWidget::timerEvent(event);
  // The first wait and the later ones differ, so each tick ends its timer and starts a new one
  // with the repeat interval.
  killTimer(repeatTimer_);
  repeatTimer_ = 0;
  if (pressed_ == 0) return;
  // Holding an arrow keeps stepping while the pointer stays on it.
  if (ArrowAt(mapFromGlobal(QCursor::pos())) == pressed_) StepBy(pressed_);
  // Restarted even when the pointer has left the arrow, so stepping pauses and goes on if it
  // returns before the release.
  repeatTimer_ = startTimer(kRepeatMs);
}

}  // namespace quillet::ui
