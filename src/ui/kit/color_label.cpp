// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/color_label.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace quillet::ui {
namespace {

// Undoes the sRGB curve of a channel from 0 to 1, since luminance adds up only in linear light:
// 0.5 becomes about 0.214.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

float Between(float from, float to, double t) { return static_cast<float>(from + (to - from) * t); }

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter; black and white
  // give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& color, const QColor& background, double ratio) {
  // Near a luminance of 0.18 white and black contrast about equally, 1.05 / 0.23 and 0.23 / 0.05,
  // both above the default 4.5.
  const QColor toward = Luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
  QColor mixed = color;
  // Each step mixes afresh from `color`, 5% further; the twentieth is pure white or black,
  // returned even if it misses `ratio`.
  for (int step = 1; step <= 20 && ContrastRatio(mixed, background) < ratio; ++step) {
    const double t = step / 20.0;
    mixed = QColor::fromRgbF(Between(color.redF(), toward.redF(), t),
                             Between(color.greenF(), toward.greenF(), t),
                             Between(color.blueF(), toward.blueF(), t));
  }
  return mixed;
}

ColorLabel::ColorLabel(QWidget* parent) : QLabel(parent) {}

ColorLabel::ColorLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ColorLabel::SetTextColor(const QColor& color) {
  color_ = color;
  ApplyColor();
}

void ColorLabel::ApplyColor() {
  // setPalette() below sends a PaletteChange that comes back here through changeEvent(); the flag
  // ends that recursion.
  if (!color_.isValid() || applying_) return;
  applying_ = true;
  QPalette pal = palette();
  const QPalette& around = parentWidget() ? parentWidget()->palette() : QApplication::palette();
  // Worked out from the colour asked for, not the one last shown, so shifts do not pile up as
  // palettes change.
  const QColor shown = ReadableOn(color_, around.color(QPalette::Window));
  // The same colour whether or not the window is active; disabled text stays greyed.
  pal.setColor(QPalette::Active, QPalette::WindowText, shown);
  pal.setColor(QPalette::Inactive, QPalette::WindowText, shown);
  setPalette(pal);
  applying_ = false;
}

void ColorLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A dark or light palette chosen while the program runs, or a new place in the window.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::ApplicationPaletteChange) {
    ApplyColor();
  }
}

}  // namespace quillet::ui
