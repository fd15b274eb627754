// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program finds its own files, its scratch space and the system libraries.
#include <string>

namespace quillet::platform {

// Folder of the running executable (from /proc/self/exe), ending in '/'.
std::string ExecutableFolder();

// $TMPDIR when it is set and not empty, else /tmp; always ending in '/'.
std::string TemporaryFolder();

// The system library folder, without a trailing '/'.
std::string SystemLibraryFolder();

// The user's home folder ($HOME, else the password database), ending in '/'.
std::string HomeFolder();

// Where the user's programs keep their settings: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config/; ends in '/'.
std::string UserConfigFolder();

// The user's videos folder as the desktop's user-dirs.dirs names it (XDG_VIDEOS_DIR, in the
// folder above), ending in '/'; empty when none is named or it is the home folder itself,
// which is how the desktop says "no such folder".
std::string UserVideosFolder();

}  // namespace quillet::platform
