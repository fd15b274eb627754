// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/file_dialog_ex.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

using testing::TempFolder;
using testing::WhenModalOpens;

// Checks the file chooser from opening to the paths it hands back. Open returns before the user
// has chosen, so each test first registers with WhenModalOpens what to do in the dialog, then
// calls Choose, which runs the event loop until the callback arrives. The filter text separates
// its entries with two semicolons, as QFileDialog expects.
const QString kFilter = "Video files (*.avi *.mp4);;All files (*)";

// Opens the chooser and runs the event loop until it has closed; the chosen paths, none when
// it was cancelled.
std::vector<std::string> Choose(CFileDialogEx& chooser) {
  // Kept apart from the paths because a cancelled chooser also gives an empty list.
  bool closed = false;
  std::vector<std::string> chosen;
  chooser.Open([&](const std::vector<std::string>& paths) {
    closed = true;
    chosen = paths;
  });
  EXPECT_TRUE(testing::WaitFor([&closed] { return closed; }, 10000)) << "it never closed";
  return chosen;
}

TEST(FileDialogExTest, ChoosingAFileGivesItsPath) {
  TempFolder temp;
  const std::string video = temp.Write("holiday clip.avi", "not really a video");

  CFileDialogEx chooser("Open source file", kFilter, temp.path(), nullptr);
  QString title, directory;
  QFileDialog::FileMode mode{};
  QList<QUrl> places;
  // Runs while Choose waits, so what it sees is saved in locals and checked afterwards. A failed
  // ASSERT leaves only this lambda; the dialog then stays open and Choose reports it.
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
  EXPECT_EQ(Choose(chooser), std::vector<std::string>{video});
  EXPECT_EQ(title, "Open source file");
  // absolutePath() on both sides evens out a trailing slash in the temporary path.
  EXPECT_EQ(directory, QDir(QString::fromStdString(temp.path())).absolutePath());
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_TRUE(places.contains(QUrl::fromLocalFile(QDir::homePath())));
  EXPECT_TRUE(places.contains(QUrl::fromLocalFile("/")));
}

TEST(FileDialogExTest, CancelGivesNoPath) {
  TempFolder temp;
  CFileDialogEx chooser("Open source file", kFilter, temp.path(), nullptr);
  WhenModalOpens([](QDialog* dialog) { dialog->reject(); });
  EXPECT_TRUE(Choose(chooser).empty());
}

// Neither start text names an existing folder: one is no file path, the other was never created.
// The chooser must fall back to the home folder instead of failing.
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
    EXPECT_TRUE(Choose(chooser).empty());
    EXPECT_EQ(directory, QDir::homePath()) << start;
  }
}

}  // namespace
}  // namespace quillet::ui
