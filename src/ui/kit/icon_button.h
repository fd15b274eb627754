// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A flat push button that shows one icon normally and another while the mouse is over it,
// with the icon beside or above its caption; the toolbar and player buttons are made of it.
#include <QIcon>
#include <QPushButton>

namespace quillet::ui {

class IconButton : public QPushButton {
  Q_OBJECT

 public:
  explicit IconButton(QWidget* parent = nullptr);
  explicit IconButton(const QString& caption, QWidget* parent = nullptr);

  // A null hover icon means the normal one is shown under the mouse too.
  void SetIcons(const QIcon& normal, const QIcon& hover = QIcon());
  // Icon above a centred caption (toolbar, browse buttons); otherwise the icon sits alone
  // or left of the caption.
  void SetIconAbove(bool above);
  void SetIconPixelSize(int pixels);
  // Transparent buttons draw no face of their own until hovered or pressed.
  void SetTransparent(bool transparent);
  void SetBorder(bool border);

  bool IsHovered() const { return hovered_; }
  // The icon on show now: the hover icon while the mouse is over the button.
  QIcon CurrentIcon() const;
  bool IconAbove() const { return iconAbove_; }
  bool Transparent() const { return transparent_; }
  bool Border() const { return border_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Init();

  QIcon normal_;
  QIcon hover_;
  bool hovered_ = false;
  bool keyboardFocus_ = false;  // the focus frame shows only after keyboard navigation
  bool iconAbove_ = false;
  bool transparent_ = false;
  bool border_ = false;
  int iconPixels_ = 16;
};

}  // namespace quillet::ui
