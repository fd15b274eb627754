#include "ui/kit/color_label.h"

#include <QPalette>

namespace quillet::ui {

ColorLabel::ColorLabel(QWidget* parent) : QLabel(parent) {}

ColorLabel::ColorLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ColorLabel::SetTextColor(const QColor& color) {
  color_ = color;
  QPalette pal = palette();
  // The same colour whether or not the window is active; disabled text stays greyed.
  pal.setColor(QPalette::Active, QPalette::WindowText, color);
  pal.setColor(QPalette::Inactive, QPalette::WindowText, color);
  setPalette(pal);
}

}  // namespace quillet::ui
