// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace quillet::ui {
namespace {

bool IsPressKey(const QKeyEvent* key) {
  return key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
}

class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Key events reach only the widget with the keyboard focus.
    if (button == nullptr) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      // Claimed before the window's Space shortcut sees it: the button takes its own key.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space && IsPressKey(key)) {
        event->accept();
        return true;
      }
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // Push buttons without the dialog's default role ignore Return; here it presses them.
      if (enter && IsPressKey(key) && qobject_cast<QPushButton*>(button) != nullptr) {
        button->animateClick();
        return true;
      }
    }
    return false;
  }
};

}  // namespace

void LetFocusedButtonsTakeTheirKeys(QWidget* root) {
  auto* keys = new ButtonKeys(root);
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    button->installEventFilter(keys);
  }
}

}  // namespace quillet::ui
