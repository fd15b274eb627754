// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/file_dialog_ex.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

using testing::TempFolder;
using testing::WhenModalOpens;

const QString kFilter = "Video files (*.avi *.mp4);;All files (*)";

TEST(FileDialogExTest, ChoosingAFileGivesItsPath) {
  TempFolder temp;
  const std::string video = temp.Write("holiday clip.avi", "not really a video");

  CFileDialogEx chooser("Open source file", kFilter, temp.path(), nullptr);
  QString title, directory;
  QFileDialog::FileMode mode{};
  QList<QUrl> places;
  WhenModalOpens([&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    title = files->windowTitle();
    directory = files->directory().absolutePath();
    mode = files->fileMode();
    places = files->sidebarUrls();
    files->selectFile(QString::fromStdString(video));
    dialog->accept();  // QFileDialog's own accept, reached through QDialog
  });
  EXPECT_EQ(chooser.DoModal(), 1);
  EXPECT_EQ(chooser.PathName(), video);
  EXPECT_EQ(title, "Open source file");
  EXPECT_EQ(directory, QDir(QString::fromStdString(temp.path())).absolutePath());
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_TRUE(places.contains(QUrl::fromLocalFile(QDir::homePath())));
  EXPECT_TRUE(places.contains(QUrl::fromLocalFile("/")));
}

TEST(FileDialogExTest, CancelGivesNoPath) {
  TempFolder temp;
  CFileDialogEx chooser("Open source file", kFilter, temp.path(), nullptr);
  WhenModalOpens([](QDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(chooser.DoModal(), 0);
  EXPECT_EQ(chooser.PathName(), "");
}

TEST(FileDialogExTest, AStartFolderThatIsNoFolderOpensAtHome) {
  TempFolder temp;
  for (const std::string& start :
       {std::string("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"), temp.File("gone/")}) {
    CFileDialogEx chooser("Open source file", kFilter, start, nullptr);
    QString directory;
    WhenModalOpens([&](QDialog* dialog) {
      directory = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
      dialog->reject();
    });
    EXPECT_EQ(chooser.DoModal(), 0);
    EXPECT_EQ(directory, QDir::homePath()) << start;
  }
}

}  // namespace
}  // namespace quillet::ui
