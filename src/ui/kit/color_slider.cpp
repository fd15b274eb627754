// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/color_slider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>

namespace quillet::ui {
namespace {

constexpr int kChannelHeight = 6;
constexpr int kTickLength = 4;
constexpr int kLongTickLength = 6;
// How near an edge of a segment the mouse must press to take it.
constexpr int kEdgeGrabPixels = 4;

// A thumb large enough to grab on a long timeline. Going through the style keeps the one
// rectangle QSlider hits with the mouse and the one we draw the same.
class ThumbStyle : public QProxyStyle {
 public:
  // Based on the style the application uses now, not on the desktop's default.
  ThumbStyle() : QProxyStyle(QApplication::style()->name()) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_SliderLength: return 13;
      case PM_SliderControlThickness: return 20;
      case PM_SliderThickness: return 24;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  // A click on the channel puts the thumb there (and starts a drag from there), instead of
  // moving it one page towards the click.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    if (hint == SH_Slider_PageSetButtons) return Qt::NoButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

ColorSlider::ColorSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  // The style then leaves room for the ticks above the thumb; it also places the thumb that
  // QSlider's mouse handling hits, which is the one we draw.
  setTickPosition(QSlider::TicksAbove);
  setAttribute(Qt::WA_Hover, true);
  auto* thumbStyle = new ThumbStyle;
  thumbStyle->setParent(this);
  setStyle(thumbStyle);
}

void ColorSlider::SetTickEvery(int every) {
  tickEvery_ = every;
  setTickInterval(std::max(0, every));
  update();
}

void ColorSlider::AddTick(int position) {
  extraTicks_.push_back(position);
  update();
}

void ColorSlider::SetKeyFrameTicks(std::vector<int> positions) {
  keyFrameTicks_ = std::move(positions);
  update();
}

void ColorSlider::ClearTicks() {
  extraTicks_.clear();
  update();
}

void ColorSlider::SetSelection(int start, int end) {
  if (start > end) std::swap(start, end);
  selStart_ = std::clamp(start, minimum(), maximum());
  selEnd_ = std::clamp(end, minimum(), maximum());
  update();
}

void ColorSlider::ClearSelection() {
  selStart_ = minimum();
  selEnd_ = minimum();
  update();
}

void ColorSlider::SetSegments(std::vector<Band> bands, int chosen) {
  bands_ = std::move(bands);
  chosenBand_ = chosen;
  update();
}

ColorSlider::Track ColorSlider::TrackGeometry() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  return {groove.x() + handle.width() / 2, groove.width() - handle.width(), option.upsideDown};
}

int ColorSlider::PositionAtX(int x) const {
  const Track track = TrackGeometry();
  return QStyle::sliderValueFromPosition(minimum(), maximum(), x - track.left, track.span,
                                         track.upsideDown);
}

void ColorSlider::mousePressEvent(QMouseEvent* event) {
  // An edge of a segment near the pointer (and not under the thumb, which stays the
  // thumb's) is taken by the mouse; anything else is the slider's.
  if (event->button() == Qt::LeftButton && !ThumbRect().contains(event->pos())) {
    const int x = event->pos().x();
    int best = kEdgeGrabPixels + 1;
    for (std::size_t i = 0; i < bands_.size(); ++i) {
      for (const bool start : {true, false}) {
        const int edge = PositionToX(start ? bands_[i].start : bands_[i].end);
        if (std::abs(edge - x) < best) {
          best = std::abs(edge - x);
          edgeDrag_ = {static_cast<int>(i), start};
        }
      }
    }
    if (edgeDrag_.band >= 0) {
      event->accept();
      return;
    }
  }
  QSlider::mousePressEvent(event);
}

void ColorSlider::mouseMoveEvent(QMouseEvent* event) {
  if (edgeDrag_.band < 0) return QSlider::mouseMoveEvent(event);
  const int position = std::clamp(PositionAtX(event->pos().x()), minimum(), maximum());
  emit segmentEdgeMoved(edgeDrag_.band, edgeDrag_.start, position);
  event->accept();
}

void ColorSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (edgeDrag_.band < 0) return QSlider::mouseReleaseEvent(event);
  const int band = edgeDrag_.band;
  edgeDrag_ = {};
  emit segmentEdgeReleased(band);
  event->accept();
}

void ColorSlider::sliderChange(SliderChange change) {
  if (change == SliderRangeChange) SetSelection(selStart_, selEnd_);
  QSlider::sliderChange(change);
}

QRect ColorSlider::ThumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int ColorSlider::PositionToX(int position) const {
  // The same mapping QSlider uses to turn a click into a value, so marks line up with the
  // thumb at every position.
  const Track track = TrackGeometry();
  return track.left + QStyle::sliderPositionFromValue(minimum(), maximum(), position,
                                                      track.span, track.upsideDown);
}

QRect ColorSlider::ChannelRect() const {
  const QRect thumb = ThumbRect();
  const int left = PositionToX(minimum());
  const int right = PositionToX(maximum());
  const int centre = thumb.center().y();
  return QRect(left - 2, centre - kChannelHeight / 2, right - left + 5, kChannelHeight);
}

QSize ColorSlider::sizeHint() const { return QSize(200, 44); }

QSize ColorSlider::minimumSizeHint() const { return QSize(60, 30); }

void ColorSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPalette& pal = palette();
  const bool enabled = isEnabled();
  const QRect thumb = ThumbRect();
  const QRectF channel = QRectF(ChannelRect()).adjusted(0.5, 0.5, -0.5, -0.5);

  // Channel: a sunken groove.
  painter.setPen(QPen(pal.color(QPalette::Mid), 1.0));
  painter.setBrush(pal.color(QPalette::Base).darker(enabled ? 106 : 100));
  painter.drawRoundedRect(channel, kChannelHeight / 2.0, kChannelHeight / 2.0);

  // Selection on the channel.
  if (selEnd_ > selStart_ || (selEnd_ == selStart_ && selStart_ != minimum())) {
    const int x1 = PositionToX(selStart_);
    const int x2 = PositionToX(selEnd_);
    QColor fill = pal.color(QPalette::Highlight);
    if (!enabled) fill = pal.color(QPalette::Disabled, QPalette::Mid);
    QRectF range(x1, channel.top(), std::max(2, x2 - x1), channel.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(range, 2.0, 2.0);
    // Small brackets under the channel at both ends of the range.
    painter.setPen(QPen(fill.darker(120), 1.5));
    const qreal below = channel.bottom() + 2.0;
    painter.drawLine(QPointF(x1, channel.top() - 1), QPointF(x1, below + 3));
    painter.drawLine(QPointF(x1, below + 3), QPointF(x1 + 3, below + 3));
    painter.drawLine(QPointF(x2, channel.top() - 1), QPointF(x2, below + 3));
    painter.drawLine(QPointF(x2, below + 3), QPointF(x2 - 3, below + 3));
  }

  // Segments: green bands a little taller than the channel, the chosen one stronger.
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const int x1 = PositionToX(bands_[i].start);
    const int x2 = PositionToX(bands_[i].end);
    const bool chosen = static_cast<int>(i) == chosenBand_;
    painter.setPen(QPen(QColor(20, 130, 60), chosen ? 2.0 : 1.0));
    painter.setBrush(QColor(40, 170, 80, chosen ? 170 : 90));
    painter.drawRect(QRectF(x1, channel.top() - 2, std::max(2, x2 - x1), channel.height() + 4));
  }

  // Ticks above the thumb.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QColor tickColor = pal.color(enabled ? QPalette::Active : QPalette::Disabled,
                               QPalette::WindowText);
  tickColor.setAlpha(enabled ? 150 : 90);
  painter.setPen(QPen(tickColor, 1));
  const int tickBottom = thumb.top() - 2;
  auto drawTick = [&](int position, int length) {
    const int x = PositionToX(position);
    painter.drawLine(x, tickBottom - length + 1, x, tickBottom);
  };
  if (tickEvery_ > 0) {
    for (long long p = minimum(); p <= maximum(); p += tickEvery_) {
      const bool end = p == minimum() || p == maximum();
      drawTick(static_cast<int>(p), end ? kLongTickLength : kTickLength);
    }
    drawTick(maximum(), kLongTickLength);
  }
  for (int p : extraTicks_) {
    if (p >= minimum() && p <= maximum()) drawTick(p, kTickLength);
  }
  // Key frames: short orange marks under the channel.
  painter.setPen(QPen(QColor(230, 120, 0, enabled ? 255 : 110), 1));
  const int keyTop = static_cast<int>(channel.bottom()) + 2;
  for (int p : keyFrameTicks_) {
    if (p < minimum() || p > maximum()) continue;
    const int x = PositionToX(p);
    painter.drawLine(x, keyTop, x, keyTop + kTickLength - 1);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);

  // Thumb: a rounded body with a point towards the ticks, drawn over the style's handle
  // rectangle so what is seen is what is hit.
  const bool hot = enabled && (isSliderDown() || underMouse());
  const QRectF body = QRectF(thumb).adjusted(1.5, 2.5, -1.5, -1.5);
  QPainterPath path;
  const qreal cx = body.center().x();
  const qreal tip = body.top() - 1.0;
  const qreal shoulder = body.top() + body.width() / 2.0;
  path.moveTo(cx, tip);
  path.lineTo(body.right(), shoulder);
  path.lineTo(body.right(), body.bottom() - 2.0);
  path.quadTo(body.right(), body.bottom(), body.right() - 2.0, body.bottom());
  path.lineTo(body.left() + 2.0, body.bottom());
  path.quadTo(body.left(), body.bottom(), body.left(), body.bottom() - 2.0);
  path.lineTo(body.left(), shoulder);
  path.closeSubpath();
  QLinearGradient gradient(body.topLeft(), body.bottomLeft());
  const QColor base = pal.color(QPalette::Button);
  gradient.setColorAt(0.0, base.lighter(hot ? 115 : 108));
  gradient.setColorAt(1.0, base.darker(hot ? 102 : 106));
  QColor edge = hot ? pal.color(QPalette::Highlight) : pal.color(QPalette::Dark);
  if (!enabled) edge = pal.color(QPalette::Disabled, QPalette::Mid);
  painter.setPen(QPen(edge, 1.0));
  painter.setBrush(gradient);
  painter.drawPath(path);
  if (hasFocus()) {
    QColor grip = pal.color(QPalette::Highlight);
    painter.setPen(QPen(grip, 1.0));
    painter.drawLine(QPointF(cx, shoulder + 1), QPointF(cx, body.bottom() - 3));
  }
}

}  // namespace quillet::ui
