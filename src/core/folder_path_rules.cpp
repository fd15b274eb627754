// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/folder_path_rules.h"

#include <sys/stat.h>

#include "core/paths.h"

namespace quillet {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsEdgeCharacter(char c) { return c == ' ' || c == '\t' || c == '.'; }

}  // namespace

bool IsValidNameComponent(std::string_view name) {
  if (name.empty()) return false;
  if (IsEdgeCharacter(name.front()) || IsEdgeCharacter(name.back())) return false;
  return name.find_first_of("\"*/:<>?\\|") == std::string_view::npos;
}

int CheckFolderPath(const std::string& path, bool checkOnly) {
  // Paths longer than a path buffer are outside what the program supports; it looks at as
  // much as such a buffer would hold, like every other place that keeps a path.
  const std::string copy = path.substr(0, kMaxPathChars);
  if (copy.empty() || copy.front() != '/') return kFolderPathInvalid;

  if (copy.size() == 1) {
    if (checkOnly) return kFolderPathGood;
    return IsDirectory(copy) ? kFolderPathGood : kFolderPathNotCreated;
  }

  // Every piece between slashes must be a good name: "//" inside the path and a '/' at its
  // end both leave an empty name, which is refused rather than quietly skipped, so what the
  // user typed is exactly the folder that gets used.
  std::size_t pos = 1;
  for (;;) {
    std::size_t end = copy.find('/', pos);
    if (end == std::string::npos) end = copy.size();
    if (!IsValidNameComponent(std::string_view(copy).substr(pos, end - pos))) {
      return kFolderPathInvalid;
    }
    if (!checkOnly) {
      const std::string built = copy.substr(0, end);
      // A failed mkdir is judged by what is there afterwards: an existing folder is fine, a
      // file in the way or a refused creation is not.
      ::mkdir(built.c_str(), 0777);
      if (!IsDirectory(built)) return kFolderPathNotCreated;
    }
    if (end == copy.size()) return kFolderPathGood;
    pos = end + 1;
  }
}

}  // namespace quillet
