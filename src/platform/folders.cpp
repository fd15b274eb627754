#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillet::platform {

std::string ExecutableFolder() {
  // readlink does not say whether it truncated, so grow until the link fits with room to spare.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", target.data(), target.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      break;
    }
    target.resize(target.size() * 2);
  }
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::string TemporaryFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env != nullptr && *env != '\0') ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string SystemLibraryFolder() { return "/usr/lib"; }

std::string HomeFolder() {
  const char* env = std::getenv("HOME");
  std::string folder;
  if (env != nullptr && *env != '\0') {
    folder = env;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    folder = user->pw_dir;
  } else {
    folder = "/";
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace quillet::platform
