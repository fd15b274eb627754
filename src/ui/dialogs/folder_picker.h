// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output folder chooser: a folder tree with a typed path field above it. The folder is
// checked, and created when the user agrees, before the dialog closes with OK.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ui/dialogs/validate_folder.h"

class QWidget;

namespace quillet::ui {

inline constexpr int kFolderTreeId = 14145;
inline constexpr int kFolderPathFieldId = 14148;

class FolderPicker {
 public:
  // An empty initialFolder starts at the process's current folder. The dialog is owned by
  // the owner's top-level window.
  FolderPicker(const QString& title, const QString& prompt, const QString& initialFolder,
               QWidget* owner);

  // Opens the dialog modal to its owner and returns at once. `chosen` runs when it closes:
  // with the accepted path (it exists and passed the checks; no trailing '/' unless it is the
  // root) after OK, with nothing after Cancel.
  void Open(std::function<void(std::optional<std::string> path)> chosen);

 private:
  QString title_;
  QString prompt_;
  QString initialFolder_;
  QWidget* owner_;
};

}  // namespace quillet::ui
