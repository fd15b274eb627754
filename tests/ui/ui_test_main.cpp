// GUI tests run the real widgets on Qt's offscreen platform: no screen, no window manager.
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
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
