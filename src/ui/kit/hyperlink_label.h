// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Underlined link text with a hand cursor; the target shows as tool tip and a click opens it.
#include <QLabel>
#include <QString>

namespace quillet::ui {

class HyperlinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit HyperlinkLabel(QWidget* parent = nullptr);
  explicit HyperlinkLabel(const QString& text, QWidget* parent = nullptr);

  void SetTarget(const QString& url);
  QString Target() const { return target_; }

  // Opens the target; a failure is told in a box. Returns whether it opened.
  bool OpenTarget();

 signals:
  void Opened(bool ok);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Init();

  QString target_;
};

}  // namespace quillet::ui
