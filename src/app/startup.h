// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start-up steps: branding, profiles and settings.
#include <iosfwd>
#include <string>

#include "core/app_settings.h"
#include "core/output_profile.h"
#include "core/program_layout.h"

namespace quillet {

// Process-wide state that lives from start-up to the end of the program.
AppSettings& TheAppSettings();
ProfileTable& TheProfileTable();

// Loads the branding, the profiles and the settings from the program's files in `where`;
// the application names are loaded before (LoadAppNames). Returns the process exit status:
// 1 when the profile database cannot be read or is damaged, with the reason on `err` and,
// when `problem` is given, in words for a message box there.
int RunStartup(const SettingsLocation& where, std::ostream& out, std::ostream& err,
               std::string* problem = nullptr);

// Where this running program's parts are, with the settings folder made when it is the
// user's.
ProgramLayout ProgramLayoutHere();

// The program's data folder, the temporary folder and the settings folder.
SettingsLocation ProgramLocation();

}  // namespace quillet
