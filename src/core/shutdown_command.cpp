// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shutdown_command.h"

#include "core/paths.h"
#include "platform/detached_process.h"

namespace quillet {

// Picks the power-off command, a non-empty setting before the system's default, and starts it as a
// detached process from its separate words.
std::string ShutdownCommandLine(const AppSettings& settings) {
  if (!settings.ShutdownCommand.empty()) return settings.ShutdownCommand;
  return IsWindowsMajor5() ? "shutdown -P now" : "systemctl poweroff";
}

void ShutDownComputer(const AppSettings& settings) {
  platform::SpawnDetached(platform::SplitOnBlanks(ShutdownCommandLine(settings)));
}

}  // namespace quillet
