#pragma once
// Static text drawn in a colour of its own choosing, whatever the palette says.
#include <QColor>
#include <QLabel>

namespace quillet::ui {

class ColorLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ColorLabel(QWidget* parent = nullptr);
  explicit ColorLabel(const QString& text, QWidget* parent = nullptr);

  void SetTextColor(const QColor& color);
  QColor TextColor() const { return color_; }

 private:
  QColor color_;
};

}  // namespace quillet::ui
