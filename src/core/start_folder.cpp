// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/start_folder.h"

#include "core/paths.h"
#include "platform/folders.h"

namespace quillet {

// Tests the remembered folder at each call, so one deleted in the meantime gives way to the home
// folder.
std::string StartFolderFor(const std::string& addFilesInitDir) {
  if (!addFilesInitDir.empty() && FolderExists(addFilesInitDir)) return addFilesInitDir;
  return platform::HomeFolder();
}

}  // namespace quillet
