// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/branding.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::TempFolder;

// Checks that keys in branding.ini replace the built-in values one by one, while absent keys or a
// missing file leave the built-in ones in place. It also ties the shipped file to those built-in
// values, field by field.
TEST(BrandingTest, FileValuesOverrideTheBuiltInOnes) {
  TempFolder folder;
  const Branding builtIn = ReadBranding(folder.File("missing.ini"));
  EXPECT_EQ(builtIn.productName, "Quillet");
  EXPECT_EQ(IconLibraryName(builtIn), "PirexIcons.so");

  const Branding branded = ReadBranding(folder.Write(
      "branding.ini", "[branding]\nMakerName=Temo Labs\nHomepageUrl=https://temo.example.org/\n"));
  EXPECT_EQ(branded.makerName, "Temo Labs");
  EXPECT_EQ(branded.homepageUrl, "https://temo.example.org/");
  EXPECT_EQ(branded.productName, "Quillet");
  // The icon library follows the maker's name, though the file has no key for the library here.
  EXPECT_EQ(IconLibraryName(branded), "TemoIcons.so");
}

TEST(BrandingTest, ShippedFileMatchesTheBuiltInValues) {
  // The program falls back to the built-in values; the shipped file must say the same.
  const Branding shipped = ReadBranding(QUILLET_RUNTIME_DIR "branding.ini");
  // A default-constructed Branding holds the built-in values, so no file is read for this side.
  const Branding builtIn;
  EXPECT_EQ(shipped.productName, builtIn.productName);
  EXPECT_EQ(shipped.productFullName, builtIn.productFullName);
  EXPECT_EQ(shipped.makerName, builtIn.makerName);
  EXPECT_EQ(shipped.homepageUrl, builtIn.homepageUrl);
  EXPECT_EQ(shipped.supportMail, builtIn.supportMail);
  EXPECT_EQ(shipped.videoFileFilter, builtIn.videoFileFilter);
  for (const char* pattern : {"*.avi", "*.mpg", "*.mpeg", "*.mp4", "*.m4v", "*.mov", "*.mkv",
                              "*.webm", "*.wmv", "*.asf", "*.flv", "*.3gp", "*.ts", "*.m2ts",
                              "*.vob", "*.rm", "*.rmvb", ";;All files (*)"}) {
    // Equality alone would still pass if a pattern were dropped from both sides; this list catches
    // that.
    EXPECT_NE(shipped.videoFileFilter.find(pattern), std::string::npos) << pattern;
  }
}

}  // namespace
}  // namespace quillet
