// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/icon_library.h"

#include <QImage>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "ui/kit/program_resources.h"

namespace quillet::ui {
namespace {

// Whether anything at all was drawn: an image that failed to render stays transparent.
bool HasInk(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) return true;
    }
  }
  return false;
}

TEST(IconLibraryTest, BothLibrariesGiveEveryButtonIconAndNothingElse) {
  for (const char* name : {"PirexIcons.so", "TemoIcons.so"}) {
    SCOPED_TRACE(name);
    auto library = IconLibrary::Open(std::string(QUILLET_RUNTIME_DIR) + name);
    ASSERT_NE(library, nullptr);
    for (int id = 500; id <= 521; ++id) {
      EXPECT_FALSE(library->Icon(id).isNull()) << id;
      const int size = id >= 516 ? 16 : 48;
      const QPixmap pixmap = library->Pixmap(id, size);
      ASSERT_EQ(pixmap.size(), QSize(size, size)) << id;
      EXPECT_TRUE(HasInk(pixmap)) << id;
    }
    for (int id : {0, 499, 522, -1}) {
      EXPECT_TRUE(library->Icon(id).isNull()) << id;
      EXPECT_TRUE(library->Pixmap(id, 48).isNull()) << id;
    }
  }
}

TEST(IconLibraryTest, MissingOrForeignFilesGiveNoLibrary) {
  testing::TempFolder folder;
  EXPECT_EQ(IconLibrary::Open(folder.File("PirexIcons.so")), nullptr);
  EXPECT_EQ(IconLibrary::Open(folder.Write("TemoIcons.so", "not a library")), nullptr);
  // A real shared library without the icon export.
  EXPECT_EQ(IconLibrary::Open("libm.so.6"), nullptr);
}

TEST(ProgramResourcesTest, BuiltInImagesAreThere) {
  for (int id : {kAppIconId, kOpenVideoIconId, kOutputFolderIconId}) {
    const QIcon icon = ProgramIcon(id);
    ASSERT_FALSE(icon.isNull()) << id;
    EXPECT_TRUE(HasInk(icon.pixmap(16))) << id;
  }
  EXPECT_TRUE(ProgramIcon(129).isNull());
  EXPECT_TRUE(ProgramIcon(kPlaceholderPictureId).isNull());  // a picture, not an icon

  const QPixmap placeholder = PlaceholderPicture();
  EXPECT_EQ(placeholder.size(), QSize(420, 280));
  // Opaque everywhere, so nothing behind it shows through before a video plays.
  const QImage image = placeholder.toImage();
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(image.pixel(419, 279)), 255);
}

}  // namespace
}  // namespace quillet::ui
