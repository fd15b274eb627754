// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's three names: the application name from app.ini, the display name that
// captions its message boxes, and the shared-memory name handed to the tools.
#include <string>

namespace quillet {

inline constexpr char kAppIniFileName[] = "app.ini";
inline constexpr char kDefaultAppName[] = "ErrorApp";
inline constexpr std::size_t kAppNameMaxChars = 255;

struct AppNames {
  std::string applicationName;
  std::string displayName;
  std::string sharedMemoryName;  // blanks become '_' so the name is one command-line word
};

AppNames ReadAppNames(const std::string& appIniPath);

// Process-wide names, filled once by start-up before any window exists.
void LoadAppNames(const std::string& moduleFolder);
const std::string& AppName();
const std::string& DisplayName();
const std::string& SharedMemoryName();

}  // namespace quillet
