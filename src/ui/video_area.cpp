// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/video_area.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "player/player_bridge.h"
#include "ui/kit/control_id.h"
#include "ui/kit/program_resources.h"

namespace quillet::ui {

// Fits a shape into the widget and keeps a placeholder label over the matching area. FitPicture
// tries the full width first and falls back to the full height: 4:3 in 200 x 90 would need a
// height of 150, so it becomes 120 x 90 with 40 pixels left on each side. PictureRect uses it for
// callers and PlacePlaceholder for the label. A resize or a new shape places the label again and
// then emits pictureMoved, so listeners can ask for the new rectangle.
QRect FitPicture(const QRect& area, int aspectWidth, int aspectHeight) {
  if (aspectWidth <= 0 || aspectHeight <= 0 || area.isEmpty()) return area;
  // Integer arithmetic in 64 bits: no rounding drift between the two sides.
  const qint64 byWidth = static_cast<qint64>(area.width()) * aspectHeight / aspectWidth;
  int width = area.width();
  int height = static_cast<int>(byWidth);
  if (byWidth > area.height()) {
    height = area.height();
    width = static_cast<int>(static_cast<qint64>(area.height()) * aspectWidth / aspectHeight);
  }
  return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
               width, height);
}

VideoArea::VideoArea(QWidget* parent) : QWidget(parent) {
  placeholder_ = new QLabel(this);
  SetControlId(placeholder_, control::kPlaceholderPicture);
  placeholder_->setAlignment(Qt::AlignCenter);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VideoArea::SetPictureShape(int width, int height) {
  if (width == shapeWidth_ && height == shapeHeight_) return;
  shapeWidth_ = width;
  shapeHeight_ = height;
  PlacePlaceholder();
  update();
  emit pictureMoved();
}

// Both sides must be positive for a set shape to count; otherwise the default area's proportions
// apply.
QRect VideoArea::PictureRect() const {
  if (shapeWidth_ > 0 && shapeHeight_ > 0) return FitPicture(rect(), shapeWidth_, shapeHeight_);
  return FitPicture(rect(), kVideoAreaWidth, kVideoAreaHeight);
}

QSize VideoArea::sizeHint() const { return QSize(kVideoAreaWidth, kVideoAreaHeight); }

QSize VideoArea::minimumSizeHint() const { return QSize(kVideoAreaWidth / 3, kVideoAreaHeight / 3); }

void VideoArea::paintEvent(QPaintEvent*) {
  // Moved to a screen of another scale: the picture is drawn again for it.
  if (devicePixelRatioF() != renderedRatio_) PlacePlaceholder();
  QPainter painter(this);
  painter.fillRect(rect(), QColor(16, 18, 22));
}

void VideoArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacePlaceholder();
  emit pictureMoved();
}

void VideoArea::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // PictureRect stays the same here, since it is in this widget's own coordinates, but the
  // picture's place in the parent has changed.
  emit pictureMoved();
}

void VideoArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void VideoArea::PlacePlaceholder() {
  const QRect picture = FitPicture(rect(), kVideoAreaWidth, kVideoAreaHeight);
  placeholder_->setGeometry(picture);
  const qreal ratio = devicePixelRatioF();
  // The geometry is set each time, the pixmap only when its size or the ratio differs. The stored
  // ratio starts at 0, so the first call draws.
  if (picture.size() == renderedSize_ && ratio == renderedRatio_) return;
  renderedSize_ = picture.size();
  renderedRatio_ = ratio;
  // Drawn at the screen's pixels, so it stays sharp at any scale.
  placeholder_->setPixmap(PlaceholderPicture(picture.size(), ratio));
}

}  // namespace quillet::ui
