// SPDX-License-Identifier: GPL-3.0-or-later
// File names that are not UTF-8 come back from Qt's text as the bytes they are on disk.
#include "ui/kit/local_path.h"

#include <QFile>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace quillet::ui {
namespace {

TEST(LocalPathTest, BytesComeBackFromShownNamesAndDroppedUrls) {
  testing::TempFolder temp;
  const std::string folder = temp.File("f\xeates/");
  std::filesystem::create_directory(folder);
  const std::string cases[] = {
      temp.Write("plain name.mp4", "x"),
      temp.Write("caf\xe9.mp4", "x"),
      folder + "na\xefve clip.mp4",
      temp.Write("caf\xc3\xa9 (UTF-8).mp4", "x"),
  };
  std::filesystem::copy_file(temp.File("caf\xe9.mp4"), folder + "na\xefve clip.mp4");
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(PathOnDisk(QFile::decodeName(bytes.c_str())), bytes);
    const QUrl dropped = QUrl::fromEncoded(
        QByteArray("file://") + QByteArray::fromStdString(bytes).toPercentEncoding("/"));
    EXPECT_EQ(LocalFileBytes(dropped), bytes);
  }
  // A folder that does not exist yet keeps its plain encoding and its slash.
  EXPECT_EQ(PathOnDisk(QString::fromStdString(temp.File("new/"))), temp.File("new/"));
  EXPECT_EQ(LocalFileBytes(QUrl("https://example.org/a.mp4")), "");
}

}  // namespace
}  // namespace quillet::ui
