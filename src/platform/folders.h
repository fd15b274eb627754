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

}  // namespace quillet::platform
