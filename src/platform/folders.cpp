// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace quillet::platform {

std::string ExecutableFolder() {
  // readlink does not say whether it truncated, so grow until the link fits with room to spare.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", target.data(), target.size());
    if (n < 0) return {};
    // A result that fills the buffer exactly may have been cut, so 256 bytes out of 256 leads to
    // another try with 512.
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

std::string UserConfigFolder() {
  // A relative value is ignored in favour of the folder under home.
  const char* env = std::getenv("XDG_CONFIG_HOME");
  std::string folder = (env != nullptr && env[0] == '/') ? env : HomeFolder() + ".config";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string UserVideosFolder() {
  // The file is shell syntax, but only two forms are valid in it: "$HOME/sub" and "/abs".
  std::ifstream in(UserConfigFolder() + "user-dirs.dirs");
  const std::string home = HomeFolder();
  std::string line;
  std::string folder;
  while (std::getline(in, line)) {
    const std::string key = "XDG_VIDEOS_DIR=\"";
    const std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after the blanks, so a line commented out with # does not
    // match.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const std::size_t open = start + key.size();
    const std::size_t close = line.find('"', open);
    if (close == std::string::npos) continue;
    std::string value = line.substr(open, close - open);
    if (value.rfind("$HOME", 0) == 0) {
      // The home folder already ends in '/', so "$HOME/Videos" is cut after 6 characters to avoid
      // a double slash. A bare "$HOME" is cut after 5 and yields home itself, which the last line
      // of the function turns into an empty result.
      value = home + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    folder = value;  // the last assignment wins, as in the shell
  }
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder == home ? std::string() : folder;
}

}  // namespace quillet::platform
