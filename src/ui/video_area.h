// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The place where the video plays: it grows with the window and shows the picture (or the
// placeholder before a video is open) at the largest size that keeps the picture's shape,
// centred, with dark bars around it. The player's own widget is put over PictureRect().
#include <QRect>
#include <QWidget>

class QLabel;

namespace quillet::ui {

// The largest rectangle of `aspectWidth` : `aspectHeight` inside `area`, centred. The whole
// area when either side of the shape is not positive.
QRect FitPicture(const QRect& area, int aspectWidth, int aspectHeight);

class VideoArea : public QWidget {
  Q_OBJECT

 public:
  explicit VideoArea(QWidget* parent = nullptr);

  // The picture's shape; 0 x 0 returns to the placeholder's.
  void SetPictureShape(int width, int height);
  // Where the picture is drawn, in this widget's coordinates.
  QRect PictureRect() const;
  QLabel* Placeholder() const { return placeholder_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The picture's place changed (resize, move or a new shape).
  void pictureMoved();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PlacePlaceholder();

  QLabel* placeholder_ = nullptr;
  int shapeWidth_ = 0;
  int shapeHeight_ = 0;
  qreal renderedRatio_ = 0;
  QSize renderedSize_;
};

}  // namespace quillet::ui
