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
// 1 when the profile database cannot be read, with the reason on `err`.
int RunStartup(const SettingsLocation& where, std::ostream& out, std::ostream& err);

// Where this running program's parts are, with the settings folder made when it is the
// user's.
ProgramLayout ProgramLayoutHere();

// The program's data folder, the temporary folder and the settings folder.
SettingsLocation ProgramLocation();

}  // namespace quillet
