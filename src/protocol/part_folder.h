// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hidden folders in which the tools make a clip or image before giving it its name:
// ".quillet-part-PID-XXXXXX" inside the output folder, PID the tool's, mode 0700. A tool
// removes its own; the job removes the one a killed tool left.
#include <sys/types.h>

#include <string>

namespace quillet {

inline constexpr char kPartFolderPrefix[] = ".quillet-part-";

// ".quillet-part-PID-": the start of every part folder of the tool `pid`.
std::string PartFolderStart(pid_t pid);

// Removes the part folders of the tool `pid` from `outputFolder` (ends in '/'): only folders
// of this user, never following a link.
void RemovePartFoldersOf(const std::string& outputFolder, pid_t pid);

}  // namespace quillet
