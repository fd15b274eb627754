// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the file-open dialog starts.
#include <string>

namespace quillet {

// The remembered folder when it is a folder that can be entered, else the user's home
// (ending in '/'). The stored default names no Linux place, so it also leads home.
std::string StartFolderFor(const std::string& addFilesInitDir);

}  // namespace quillet
