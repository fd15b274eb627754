// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's keys on one sheet (Ctrl+/ or the Help button's menu of keys): each key and
// what it does, in the user's language.
#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

namespace quillet::ui {

class ShortcutSheet : public QDialog {
  Q_OBJECT

 public:
  // `keys` pairs a key sequence as QKeySequence reads it with what it does (already in the
  // user's language).
  ShortcutSheet(const std::vector<std::pair<QString, QString>>& keys, QWidget* parent);
};

}  // namespace quillet::ui
