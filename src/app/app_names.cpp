// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_names.h"

#include <algorithm>

#include "platform/ini_document.h"

namespace quillet {
namespace {

// Keeps one process-wide set of names in a function-local static. LoadAppNames replaces the whole
// set, and the three accessors return references into it, so before that call they give empty
// strings.
AppNames& ProcessNames() {
  static AppNames names;
  return names;
}

}  // namespace

AppNames ReadAppNames(const std::string& appIniPath) {
  AppNames names;
  names.applicationName =
      platform::IniReadText(appIniPath, "main", "AppName", kDefaultAppName, kAppNameMaxChars + 1);
  names.displayName = names.applicationName;
  names.sharedMemoryName = names.applicationName;
  // Only this copy changes: "My App" becomes "My_App" here, while the other two names keep their
  // blank.
  std::replace(names.sharedMemoryName.begin(), names.sharedMemoryName.end(), ' ', '_');
  return names;
}

void LoadAppNames(const std::string& moduleFolder) {
  ProcessNames() = ReadAppNames(moduleFolder + kAppIniFileName);
}

const std::string& AppName() { return ProcessNames().applicationName; }
const std::string& DisplayName() { return ProcessNames().displayName; }
const std::string& SharedMemoryName() { return ProcessNames().sharedMemoryName; }

}  // namespace quillet
