// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-open chooser of the Open command: Qt's own file dialog (run in-process so that it
// looks the same on every desktop) with a sidebar of the usual places.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quillet::ui {

class CFileDialogEx {
 public:
  // `filter` is in Qt's name-filter form ("Video files (*.avi *.mp4);;All files (*)"). A
  // start folder that is not an existing folder opens the dialog in the user's home.
  CFileDialogEx(const QString& title, const QString& filter, const std::string& startFolder,
                QWidget* parent);

  // Opens the dialog modal to its parent and returns at once; only existing files can be
  // chosen. `chosen` runs when it closes, with the chosen files' full paths (none when it was
  // cancelled).
  void Open(std::function<void(const std::vector<std::string>& paths)> chosen);
  // Lets several files be chosen at once (before Open).
  void AllowSeveral() { several_ = true; }

 private:
  QString title_;
  QString filter_;
  std::string startFolder_;
  QWidget* parent_;
  bool several_ = false;
};

}  // namespace quillet::ui
