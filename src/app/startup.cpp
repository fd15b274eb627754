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
  PrepareSettingsFolder(layout);
  return layout;
}

SettingsLocation ProgramLocation() {
  const ProgramLayout layout = ProgramLayoutHere();
  return {layout.dataFolder, GetTempFolder(), layout.settingsFolder};
}

int RunStartup(const SettingsLocation& where, std::ostream& out, std::ostream& err) {
  LoadBranding(where.moduleFolder);

  AppSettings& settings = TheAppSettings();
  errno = 0;
  const LoadSettingsResult loaded = LoadSettings(where, kDatabaseKey, settings, TheProfileTable());
  const int reason = errno;
  switch (loaded) {
    case LoadSettingsResult::kDatabaseUnreadable:
      out << ScrambleFailureText(ScrambleResult::kCannotOpenInput) << std::flush;
      err << DisplayName() << ": cannot read the profile database " << where.moduleFolder
          << kDatabaseFileName << " (" << std::strerror(reason)
          << "). Reinstall the program to restore it.\n";
      return 1;
    case LoadSettingsResult::kPlainCopyFailed:
      out << ScrambleFailureText(ScrambleResult::kCannotOpenOutput) << std::flush;
      err << DisplayName() << ": cannot write the temporary file " << where.tempFolder
          << kPlainCopyFileName << " (" << std::strerror(reason)
          << "). Check that the temporary folder is writable and not full.\n";
      return 1;
    case LoadSettingsResult::kLoaded:
      break;
  }

  out << CurrentBranding().productName << ": start-up done. " << settings.ProfileCount
      << " output format profiles loaded; settings from " << where.SettingsPath() << ".\n"
      << std::flush;  // whoever reads it through a pipe sees it while the window runs
  return 0;
}

}  // namespace quillet
