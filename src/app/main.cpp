#include <QApplication>
#include <QFont>
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "app/splitter_app.h"

int main(int argc, char** argv) {
  // The player embeds into X11 windows; under a Wayland session the window would show no
  // picture, so an X display is preferred when there is one.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") != nullptr) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  QApplication app(argc, argv);
  QApplication::setFont(QFont("Arial", 9));
  // The player library and every "%.1f" of the program expect the C number format.
  std::setlocale(LC_NUMERIC, "C");
  return quillet::RunSplitterApp(quillet::ProgramStartupPaths(), std::cout, std::cerr);
}
