// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output folder chooser: a folder tree with a typed path field above it. The folder is
// checked, and created when the user agrees, before the dialog closes with OK.
#include <QString>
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

  // Shows the dialog modally: 1 when OK was accepted (the folder exists and passed the
  // checks), -1 otherwise.
  int Run();

  // The accepted path as typed or picked; no trailing '/' unless it is the root.
  std::string ResultPath() const { return resultPath_; }

 private:
  QString title_;
  QString prompt_;
  QString initialFolder_;
  QWidget* owner_;
  std::string resultPath_;
};

}  // namespace quillet::ui
