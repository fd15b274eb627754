// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/file_dialog_ex.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>
#include <utility>

#include "core/start_folder.h"
#include "ui/kit/local_path.h"
#include "ui/kit/open_dialog.h"

namespace quillet::ui {

namespace {

// Home, the videos and desktop folders where the user has them, and the whole file system.
QList<QUrl> Places() {
  QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
  for (const auto location : {QStandardPaths::MoviesLocation, QStandardPaths::DesktopLocation}) {
    const QString folder = QStandardPaths::writableLocation(location);
    if (!folder.isEmpty() && QDir::cleanPath(folder) != QDir::cleanPath(QDir::homePath()) &&
        QFileInfo(folder).isDir()) {
      places << QUrl::fromLocalFile(folder);
    }
  }
  places << QUrl::fromLocalFile(QStringLiteral("/"));
  return places;
}

// Qt's dialog checks that the chosen file exists through its shown name, which does not lead
// back to a name that is not UTF-8: such a file would be refused as missing. It is taken when
// its bytes name an existing file.
class BytesTrueFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !QFileInfo::exists(files.first())) {
      struct stat info {};
      if (::stat(PathOnDisk(files.first()).c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        QDialog::accept();
        return;
      }
    }
    QFileDialog::accept();
  }
};

}  // namespace

CFileDialogEx::CFileDialogEx(const QString& title, const QString& filter,
                             const std::string& startFolder, QWidget* parent)
    : title_(title), filter_(filter), startFolder_(startFolder), parent_(parent) {}

void CFileDialogEx::Open(std::function<void(const std::vector<std::string>& paths)> chosen) {
  auto* dialog = new BytesTrueFileDialog(
      parent_, title_, QFile::decodeName(StartFolderFor(startFolder_).c_str()), filter_);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(several_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setViewMode(QFileDialog::Detail);
  dialog->setSidebarUrls(Places());
  dialog->resize(760, 480);
  // Room for the place names beside the file list.
  if (auto* splitter = dialog->findChild<QSplitter*>()) splitter->setSizes({150, 610});
  OpenDialog(dialog, [dialog, chosen = std::move(chosen)](int result) {
    std::vector<std::string> paths;
    if (result == QDialog::Accepted) {
      for (const QString& file : dialog->selectedFiles()) paths.push_back(PathOnDisk(file));
    }
    if (chosen) chosen(paths);
  });
}

}  // namespace quillet::ui
