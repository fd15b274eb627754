// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit_processes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "temp_folder.h"

namespace quillet::testing {
namespace {

// Walks /proc once, recording the parent of each process and splitting its command line into words
// to pick out those carrying the plan's options; a found process then counts as at work if a
// recorded process has it as parent. Words end at NUL bytes, so a blank inside one doesn't split
// it.
std::vector<std::string> Arguments(const std::string& procEntry) {
  const std::string raw = ReadWholeFile(procEntry + "/cmdline");
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t end = raw.find('\0', at);
    args.push_back(raw.substr(at, end - at));
    at = end == std::string::npos ? raw.size() : end + 1;
  }
  return args;
}

// The parent's id from /proc/PID/stat, whose second field (the name) may hold blanks.
pid_t ParentOf(const std::string& procEntry) {
  const std::string stat = ReadWholeFile(procEntry + "/stat");
  // The name may hold ')' too, so the last one ends it: "7 (a) b) S 3" leaves " S 3", parent 3.
  const std::size_t close = stat.rfind(')');
  // A process already gone reads as empty text; -1 matches no unit's pid.
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

}  // namespace

std::vector<UnitProcess> FindUnitProcesses(const std::string& planFile) {
  std::vector<UnitProcess> units;
  std::map<pid_t, pid_t> parents;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    parents[pid] = ParentOf(entry.path().string());
    const auto args = Arguments(entry.path().string());
    // Skips the program's own name; with five words only i = 1 fits, reading up to args[4].
    for (std::size_t i = 1; i + 3 < args.size(); ++i) {
      if (args[i] == "--from-plan" && args[i + 1] == planFile && args[i + 2] == "--index" &&
          !args[i + 3].empty() &&
          args[i + 3].find_first_not_of("0123456789") == std::string::npos) {
        units.push_back({pid, std::stoi(args[i + 3]), false});
        break;
      }
    }
  }
  // Needs the finished scan, since a child may be listed before its parent.
  for (const auto& [pid, parent] : parents) {
    for (auto& unit : units) {
      if (parent == unit.pid) unit.atWork = true;
    }
  }
  return units;
}

}  // namespace quillet::testing
