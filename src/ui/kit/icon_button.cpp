// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/icon_button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace quillet::ui {
namespace {

// Draws a push button entirely by itself, with an icon that can change under the mouse and a
// caption beside or below it. The setters and the enter, leave and focus handlers only record
// state, most of them asking for a repaint; paintEvent then reads that state to choose face, edge,
// focus frame and content. sizeHint measures with the same padding and spacing that paintEvent
// lays out with, so a change to one has to be made in the other. Clicking, checking and keyboard
// handling stay with QPushButton.
constexpr int kPadding = 4;   // between the face's edge and its content
constexpr int kSpacing = 3;   // between icon and caption
constexpr qreal kRadius = 4.0;

}  // namespace

IconButton::IconButton(QWidget* parent) : QPushButton(parent) { Init(); }

IconButton::IconButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  Init();
}

void IconButton::Init() {
  setAttribute(Qt::WA_Hover, true);
  setFlat(true);
  setCursor(Qt::ArrowCursor);
}

void IconButton::SetIcons(const QIcon& normal, const QIcon& hover) {
  normal_ = normal;
  hover_ = hover;
  // Keeps QPushButton's own notion of the icon for accessibility and size hints.
  setIcon(normal);
  // The new icon may be null where the old one was not, which changes the size hint, so the layout
  // is told as well as the painter.
  updateGeometry();
  update();
}

void IconButton::SetIconAbove(bool above) {
  iconAbove_ = above;
  updateGeometry();
  update();
}

void IconButton::SetIconPixelSize(int pixels) {
  iconPixels_ = pixels;
  setIconSize(QSize(pixels, pixels));
  updateGeometry();
  update();
}

void IconButton::SetTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}

void IconButton::SetBorder(bool border) {
  border_ = border;
  update();
}

QIcon IconButton::CurrentIcon() const {
  // A disabled button keeps the normal icon even under the mouse, and a null hover icon falls back
  // to it too.
  if (hovered_ && isEnabled() && !hover_.isNull()) return hover_;
  return normal_;
}

// Adds up icon, gap and caption, then the padding and one pixel of edge on each side. With a 16
// pixel icon and a caption of 40 x 15, the icon beside gives 16 + 5 + 40 = 61 by 16, so 71 x 26;
// the icon above gives 40 by 16 + 3 + 15 = 34, so 50 x 44. The gap counts only when both icon and
// caption are there.
QSize IconButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const QString caption = text();
  const QSize textSize = caption.isEmpty()
                             ? QSize(0, 0)
                             : metrics.size(Qt::TextShowMnemonic, caption);
  const bool hasIcon = !normal_.isNull();
  const int icon = hasIcon ? iconPixels_ : 0;
  int width = 0;
  int height = 0;
  if (iconAbove_) {
    width = std::max(icon, textSize.width());
    height = icon + (hasIcon && !caption.isEmpty() ? kSpacing : 0) + textSize.height();
  } else {
    width = icon + (hasIcon && !caption.isEmpty() ? kSpacing + 2 : 0) + textSize.width();
    height = std::max(icon, textSize.height());
  }
  return QSize(width + 2 * kPadding + 2, height + 2 * kPadding + 2);
}

QSize IconButton::minimumSizeHint() const { return sizeHint(); }

void IconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QPushButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QPushButton::leaveEvent(event);
}

void IconButton::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Focus that came from a mouse click leaves this false, so clicking a button does not leave a
  // dotted frame on it.
  keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                   reason == Qt::ShortcutFocusReason;
  QPushButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  QPushButton::focusOutEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);

  const QPalette& pal = palette();
  const bool enabled = isEnabled();
  const bool down = isDown() || isChecked();
  const bool hot = hovered_ && enabled;
  // The half pixel inset puts the one pixel pen on pixel centres; on whole coordinates
  // antialiasing would smear each edge over two pixels.
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor accent = pal.color(QPalette::Highlight);

  // Face: transparent buttons only show one while the mouse is on them.
  if (!transparent_) {
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    const QColor base = pal.color(QPalette::Button);
    gradient.setColorAt(0.0, base.lighter(106));
    gradient.setColorAt(1.0, base.darker(104));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(face, kRadius, kRadius);
  }
  // A translucent accent laid over the face, or straight over the background when the button is
  // transparent. It is stronger when pressed or checked than when hovered, and it replaces the
  // plain edge below. A disabled button that is checked takes the plain branch.
  if (enabled && (hot || down)) {
    QColor fill = accent;
    fill.setAlpha(down ? 70 : 34);
    QColor edge = accent;
    edge.setAlpha(down ? 170 : 120);
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, kRadius, kRadius);
  } else if (border_ || !transparent_) {
    QColor edge = pal.color(QPalette::Mid);
    if (!enabled) edge.setAlpha(120);
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(face, kRadius, kRadius);
  }
  // The focus frame gives way to the hover and pressed looks, which already mark the button.
  if (hasFocus() && keyboardFocus_ && enabled && !hot && !down) {
    QColor edge = accent;
    edge.setAlpha(150);
    painter.setPen(QPen(edge, 1.0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1, kRadius - 1);
  }

  // Content, nudged by a pixel while pressed so the press is felt.
  const QRect content = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding)
                            .translated(down ? 1 : 0, down ? 1 : 0);
  const QIcon icon = CurrentIcon();
  const bool hasIcon = !icon.isNull();
  const QString caption = text();
  const QFontMetrics metrics(font());
  const int textHeight = caption.isEmpty() ? 0 : metrics.height();
  const QIcon::Mode mode = !enabled ? QIcon::Disabled : (hot ? QIcon::Active : QIcon::Normal);

  int textFlags = Qt::TextSingleLine;
  // The style decides whether shortcut letters are underlined now; the hiding flag still removes
  // the & from the caption.
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)) {
    textFlags |= Qt::TextHideMnemonic;
  } else {
    textFlags |= Qt::TextShowMnemonic;
  }
  // The Active group is used even in an inactive window, so the caption does not change when the
  // window loses focus.
  const QColor textColor = pal.color(enabled ? QPalette::Active : QPalette::Disabled,
                                     QPalette::ButtonText);
  painter.setPen(textColor);

  const QSize iconSize(iconPixels_, iconPixels_);
  if (iconAbove_) {
    // The height of icon, gap and caption together, centred as one block. A 16 pixel icon over a
    // 15 pixel line makes 34; in a button 44 high the content is 36, so the block starts one pixel
    // below its top.
    const int total = (hasIcon ? iconPixels_ : 0) +
                      (hasIcon && textHeight > 0 ? kSpacing : 0) + textHeight;
    int top = content.top() + (content.height() - total) / 2;
    if (hasIcon) {
      const QRect iconRect(content.left() + (content.width() - iconPixels_) / 2, top,
                           iconPixels_, iconPixels_);
      icon.paint(&painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
      top += iconPixels_ + kSpacing;
    }
    if (textHeight > 0) {
      // The caption may run into the side padding, up to one pixel from the button's edges, so a
      // long one is cut later than the content area would cut it.
      const QRect textRect(content.left() - kPadding + 1, top, content.width() + 2 * kPadding - 2,
                           textHeight);
      painter.drawText(textRect, textFlags | Qt::AlignHCenter | Qt::AlignTop, caption);
    }
  } else {
    const int textWidth =
        caption.isEmpty() ? 0 : metrics.size(Qt::TextShowMnemonic, caption).width();
    const int total = (hasIcon ? iconPixels_ : 0) +
                      (hasIcon && textWidth > 0 ? kSpacing + 2 : 0) + textWidth;
    // When icon and caption are wider than the content, the offset stops at 0: the icon stays in
    // view and the caption is cut on its right.
    int left = content.left() + std::max(0, (content.width() - total) / 2);
    if (hasIcon) {
      const QRect iconRect(left, content.top() + (content.height() - iconPixels_) / 2,
                           iconSize.width(), iconSize.height());
      icon.paint(&painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
      left += iconPixels_ + kSpacing + 2;
    }
    if (textWidth > 0) {
      // QRect::right() is the last pixel inside, hence the + 1 for the width that is left.
      const QRect textRect(left, content.top(), content.right() - left + 1, content.height());
      painter.drawText(textRect, textFlags | Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
  }
}

}  // namespace quillet::ui
