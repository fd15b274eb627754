// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Static text drawn in a colour of its own choosing, made as much lighter or darker as the
// background needs for the text to stay readable (a contrast of at least 4.5:1), so a blue
// meant for a light window still reads on a dark one.
#include <QColor>
#include <QLabel>

namespace quillet::ui {

// The contrast of two colours as the accessibility guidelines measure it, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// `color`, moved toward white or black (whichever the background is further from) until its
// contrast with `background` is at least `ratio`.
QColor ReadableOn(const QColor& color, const QColor& background, double ratio = 4.5);

class ColorLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ColorLabel(QWidget* parent = nullptr);
  explicit ColorLabel(const QString& text, QWidget* parent = nullptr);

  void SetTextColor(const QColor& color);
  QColor TextColor() const { return color_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyColor();

  QColor color_;
  bool applying_ = false;
};

}  // namespace quillet::ui
