// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A word a POSIX shell reads back unchanged, for the few programs that take a command as one
// string and hand it to a shell (GNU Parallel's --ssh).
#include <string>

namespace quillet::testing {

inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace quillet::testing
