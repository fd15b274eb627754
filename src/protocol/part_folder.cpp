// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/part_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>


namespace quillet {

// The closing dash keeps process numbers apart: ".quillet-part-12-" does not match a folder of
// process 123.
std::string PartFolderStart(pid_t pid) {
  return kPartFolderPrefix + std::to_string(pid) + "-";
}

void RemovePartFoldersOf(const std::string& outputFolder, pid_t pid) {
  if (outputFolder.empty() || pid <= 0) return;
  const std::string start = PartFolderStart(pid);
  std::error_code ignored;
  // With the error code passed, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(outputFolder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(start, 0) != 0) continue;
    struct stat info {};
    // lstat looks at the entry itself, so a link with a matching name is no directory here and is
    // skipped.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    // remove_all removes links themselves, never what they lead to.
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace quillet
