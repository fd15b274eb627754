// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "app/app_names.h"
#include "app/branding.h"
#include "core/database_key.h"
#include "core/paths.h"
#include "core/profile_database.h"
#include "platform/folders.h"

namespace quillet {

// Owns the process-wide settings and profile table and fills them at start-up. RunStartup loads
// the branding, then has LoadSettings fill both objects in place, and turns each failure into a
// terminal line, a box text and exit status 1. The application names must be loaded first, because
// the failure lines begin with DisplayName.
AppSettings& TheAppSettings() {
  static AppSettings settings;
  return settings;
}

ProfileTable& TheProfileTable() {
  static ProfileTable table;
  return table;
}

ProgramLayout ProgramLayoutHere() {
  const ProgramLayout layout =
      ResolveProgramLayout(GetModuleFolder(), platform::UserConfigFolder());
  // Runs on each call, so ProgramLocation prepares the folder too.
  PrepareSettingsFolder(layout);
  return layout;
}

SettingsLocation ProgramLocation() {
  const ProgramLayout layout = ProgramLayoutHere();
  return {layout.dataFolder, GetTempFolder(), layout.settingsFolder};
}

int RunStartup(const SettingsLocation& where, std::ostream& out, std::ostream& err,
               std::string* problem) {
  // Comes before the settings because the closing line prints the product name.
  LoadBranding(where.moduleFolder);

  AppSettings& settings = TheAppSettings();
  // Cleared so that an error number left by earlier work is not reported as the cause of a failed
  // load.
  errno = 0;
  std::string damage;
  const LoadSettingsResult loaded =
      LoadSettings(where, kDatabaseKey, settings, TheProfileTable(), &damage);
  // Copied at once: the string building and stream output below may change errno before the
  // message is put together.
  const int reason = errno;
  // This path and the next are used only in the messages; LoadSettings works from `where` itself.
  const std::string databasePath = where.moduleFolder + kDatabaseFileName;
  const std::string plainPath = where.tempFolder + kPlainCopyFileName;
  // Said on the terminal and, by the caller, in a box: a program started from a menu has no
  // terminal to show the first.
  const auto refuse = [&](const std::string& line, const std::string& box) {
    err << DisplayName() << ": " << line << "\n";
    // `problem` may be null, as it is by default; the terminal line is written either way.
    if (problem) *problem = box;
    return 1;
  };
  switch (loaded) {
    case LoadSettingsResult::kDatabaseUnreadable:
      out << ScrambleFailureText(ScrambleResult::kCannotOpenInput) << std::flush;
      return refuse("cannot read the profile database " + databasePath + " (" +
                        std::strerror(reason) + "). Reinstall the program to restore it.",
                    "The output format profiles cannot be read:\n" + databasePath + "\n" +
                        std::strerror(reason) + ".\n\nReinstall the program to restore it.");
    case LoadSettingsResult::kPlainCopyFailed:
      out << ScrambleFailureText(ScrambleResult::kCannotOpenOutput) << std::flush;
      return refuse("cannot write the temporary file " + plainPath + " (" +
                        std::strerror(reason) +
                        "). Check that the temporary folder is writable and not full.",
                    "The output format profiles cannot be unpacked into the temporary "
                    "folder:\n" + plainPath + "\n" + std::strerror(reason) +
                        ".\n\nCheck that the folder is writable and not full.");
    case LoadSettingsResult::kLoaded:
      break;
  }
  // Checked apart from the result code, since a load that reports kLoaded can still have described
  // damage here; an empty text means none was found.
  if (!damage.empty()) {
    return refuse("the profile database " + databasePath + " is damaged: " + damage +
                      ". Reinstall the program to restore it.",
                  "The output format profiles are damaged:\n" + databasePath + "\n" + damage +
                      ".\n\nReinstall the program to restore it.");
  }

  out << CurrentBranding().productName << ": start-up done. " << settings.ProfileCount
      << " output format profiles loaded; settings from " << where.SettingsPath() << ".\n"
      << std::flush;  // whoever reads it through a pipe sees it while the window runs
  return 0;
}

}  // namespace quillet
