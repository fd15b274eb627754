// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks, and on request creates, a folder path typed by the user, before it becomes the
// output folder. Names are also held to rules that keep clip folders usable on FAT-formatted
// devices, which is stricter than Linux itself.
#include <string>
#include <string_view>

namespace quillet {

// False for an empty name, a name that begins or ends with a blank, a tab or '.', and a name
// holding any of " * / : < > ? \ |.
bool IsValidNameComponent(std::string_view name);

enum FolderPathCheck : int {
  kFolderPathGood = 0,
  kFolderPathInvalid = 1,
  kFolderPathNotCreated = 2,
};

// Tests an absolute folder path ("/" alone is the root) name by name. With checkOnly false it
// also creates each level that is missing (levels made before a failure stay). Returns
// kFolderPathGood, kFolderPathInvalid (not absolute, a bad name, an empty name from "//" or a
// trailing '/') or kFolderPathNotCreated (a level is not a folder afterwards). Only the first
// kMaxPathChars characters are looked at.
int CheckFolderPath(const std::string& path, bool checkOnly);

}  // namespace quillet
