// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a program is installed: looked up in PATH and in the system folders that a user's
// PATH often leaves out (daemons live in /usr/sbin). Empty when it is nowhere.
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace quillet::testing {

inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace quillet::testing
