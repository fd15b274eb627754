// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFont>
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "app/command_line_file.h"
#include "app/splitter_app.h"
#include "app/termination_signals.h"
#include "ui/main_dlg.h"

int main(int argc, char** argv) {
  // The player embeds into X11 windows; under a Wayland session the window would show no
  // picture, so an X display is preferred when there is one.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") != nullptr) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  QApplication app(argc, argv);
  // The desktop matches the window to its desktop entry and icon by this id (the Wayland
  // app id; the X11 window class follows the program's name).
  QGuiApplication::setDesktopFileName(QStringLiteral(QUILLET_APP_ID));
  QApplication::setFont(QFont("Arial", 9));
  // The player library and every "%.1f" of the program expect the C number format.
  std::setlocale(LC_NUMERIC, "C");
  quillet::StartupPaths paths = quillet::ProgramStartupPaths();
  paths.filesToOpen = quillet::FilesFromArguments(QCoreApplication::arguments());
  return quillet::RunSplitterApp(paths, std::cout, std::cerr, [](quillet::ui::MainDlg& window) {
    quillet::OnTerminationSignals(&window, [&window] { window.QuitForSession(); });
  });
}
