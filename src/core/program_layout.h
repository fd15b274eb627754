// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program finds its parts. A build folder or a portable copy keeps everything in
// the executable's folder; an installed copy has its tools under lib/ and its data under
// share/ of the same prefix, and its settings in the user's configuration folder.
#include <string>

namespace quillet {

inline constexpr char kUserSettingsSubfolder[] = "quillet/";

struct ProgramLayout {
  std::string programFolder;   // the executable's folder
  std::string toolFolder;      // tools, player component, icon libraries
  std::string dataFolder;      // app.ini, branding.ini, profile database, help/
  std::string settingsFolder;  // savedata.dll
  bool installed = false;
};

// All folders end in '/'. `executableFolder` ends in '/'; `userConfigFolder` is the user's
// configuration folder (see platform::UserConfigFolder).
// - Installed: no profile database beside the executable, but one in the prefix's data
//   folder. Settings go to `userConfigFolder` + "quillet/".
// - Otherwise everything is in the executable's folder, and the settings stay there when the
//   folder is writable (a portable copy); else they go to the user's folder as above.
ProgramLayout ResolveProgramLayout(const std::string& executableFolder,
                                   const std::string& userConfigFolder);

// Makes the settings folder when it is the user's and missing (private to the user). False
// when it cannot be made; the program then runs on with settings it cannot keep.
bool PrepareSettingsFolder(const ProgramLayout& layout);

}  // namespace quillet
