// SPDX-License-Identifier: GPL-3.0-or-later
// GUI tests run the real widgets on Qt's offscreen platform: no screen, no window manager.
#include <sys/stat.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Qt would otherwise make a runtime folder of its own under /tmp.
  quillet::testing::TempFolder runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // Qt keeps the file dialog's history and caches under these; they stay in the test's folder.
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    const std::string folder = runtime.File(variable);
    mkdir(folder.c_str(), 0700);
    setenv(variable, folder.c_str(), 1);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
