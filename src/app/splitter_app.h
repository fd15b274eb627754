// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program run: names and branding, one running copy per application name, the
// media components on systems that want them, profiles and settings, then the main window
// until the user leaves. Needs a QApplication.
#include <QtGlobal>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/app_settings.h"

namespace quillet {

namespace ui {
class MainDlg;
}

inline constexpr char kAlreadyRunningText[] =
    QT_TRANSLATE_NOOP("SplitterApp", "The program had already launched! ");
inline constexpr const char* kMediaComponents[] = {"ZorbRM.so", "ZorbQT.so"};

struct StartupPaths {
  SettingsLocation where;    // the program's data, the temporary and the settings folder
  std::string systemFolder;  // the media components live here; no trailing '/'
  std::string toolFolder;    // tools, player and icons; empty: where.moduleFolder
  // Videos named on the command line (absolute); several go into the window's queue.
  std::vector<std::string> filesToOpen;
};

StartupPaths ProgramStartupPaths();

// Returns the process exit status. `beforeRun`, when set, sees the window before it runs
// (tests drive it from there). A second start hands its files to the running copy.
int RunSplitterApp(const StartupPaths& paths, std::ostream& out, std::ostream& err,
                   const std::function<void(ui::MainDlg&)>& beforeRun = {});

}  // namespace quillet
