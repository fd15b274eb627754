// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_names.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::TempFolder;

// Checks how names are derived from app.ini: a missing file or key gives ErrorApp, and section and
// key match in either letter case. Plain values lose their outer spaces, quoted ones keep them,
// and spaces become underscores in the shared memory name.
TEST(AppNamesTest, DerivesDisplayAndSharedMemoryNames) {
  TempFolder folder;
  struct Case {
    const char* appIni;  // null: no app.ini at all
    std::string application;
    std::string sharedMemory;
  } cases[] = {
      {nullptr, "ErrorApp", "ErrorApp"},
      {"[main]\nOther=1\n", "ErrorApp", "ErrorApp"},
      {"[Main]\nappname = My Tool 2 \n", "My Tool 2", "My_Tool_2"},
      {"[main]\nAppName=\" spaced  out \"\n", " spaced  out ", "_spaced__out_"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.File("app.ini");
    // One path serves every case, so removing it first makes the null case hold wherever it stands
    // in the table.
    std::remove(path.c_str());
    if (c.appIni) folder.Write("app.ini", c.appIni);
    const AppNames names = ReadAppNames(path);
    EXPECT_EQ(names.applicationName, c.application);
    EXPECT_EQ(names.displayName, c.application);
    EXPECT_EQ(names.sharedMemoryName, c.sharedMemory);
  }
}

TEST(AppNamesTest, LongNamesAreCutTo255Characters) {
  TempFolder folder;
  folder.Write("app.ini", "[main]\nAppName=" + std::string(300, 'n') + "\n");
  LoadAppNames(folder.path());
  // 300 letters go in and 255 come out.
  EXPECT_EQ(AppName(), std::string(255, 'n'));
  EXPECT_EQ(DisplayName(), AppName());
  EXPECT_EQ(SharedMemoryName(), AppName());
}

}  // namespace
}  // namespace quillet
