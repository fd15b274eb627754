// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/detached_process.h"

#include "platform/spawn.h"

namespace quillet::platform {

std::vector<std::string> SplitOnBlanks(std::string_view commandLine) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < commandLine.size()) {
    // Skipping blanks first means leading, trailing and repeated ones yield no empty words: "
    // play  a b" gives "play", "a" and "b".
    const std::size_t start = commandLine.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    std::size_t end = commandLine.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = commandLine.size();
    words.emplace_back(commandLine.substr(start, end - start));
    pos = end;
  }
  return words;
}

int SpawnDetached(const std::vector<std::string>& argv) {
  SpawnRequest request;
  request.argv = argv;
  // Its own session, so closing our terminal or process group does not take it along.
  request.group = ProcessGroup::kOwnSession;
  SpawnedProcess child = Spawn(request);
  const int pid = child.Started() ? static_cast<int>(child.Pid()) : -1;
  child.Release();
  return pid;
}

}  // namespace quillet::platform
