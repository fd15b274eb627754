// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-open chooser of the Open command: Qt's own file dialog (run in-process so that it
// looks the same on every desktop) with a sidebar of the usual places.
#include <QString>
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

  // Shows the dialog modally; only an existing file can be chosen. 1 when a file was chosen,
  // 0 when the dialog was cancelled.
  int DoModal();
  // Lets several files be chosen at once (before DoModal).
  void AllowSeveral() { several_ = true; }

  // The chosen file's full path (empty until DoModal returned 1).
  std::string PathName() const { return pathName_; }
  // Every chosen file, the first being PathName().
  const std::vector<std::string>& PathNames() const { return pathNames_; }

 private:
  QString title_;
  QString filter_;
  std::string startFolder_;
  QWidget* parent_;
  std::string pathName_;
  std::vector<std::string> pathNames_;
  bool several_ = false;
};

}  // namespace quillet::ui
