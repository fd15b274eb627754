// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job_end_command.h"

#include "platform/detached_process.h"

namespace quillet {

// Reports success when the setting splits into no words, and otherwise when the detached start
// returns a value above zero.
bool RunJobEndCommand(const AppSettings& settings) {
  const std::vector<std::string> words = platform::SplitOnBlanks(settings.JobEndCommand);
  if (words.empty()) return true;
  return platform::SpawnDetached(words) > 0;
}

}  // namespace quillet
