// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace quillet::platform {
namespace {

std::string OctalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Made with mode 0700, or already there and private. One that others could enter is not
// trusted even when it is ours: they may have put files of their own in it.
std::string MadePrivate(const std::string& path, std::string& problem) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = path + ": " + std::strerror(errno);
    return {};
  }
  problem = PrivateFolderProblem(path);
  return problem.empty() ? path + "/" : std::string();
}

// A folder nobody else can have named beforehand.
std::string MadeWithRandomName(const std::string& prefix, std::string& problem) {
  std::string pattern = prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem = prefix + "-XXXXXX: " + std::strerror(errno);
    return {};
  }
  return pattern + "/";
}

}  // namespace

std::string PrivateFolderProblem(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return path + " is not a folder";
  if (info.st_uid != ::geteuid()) {
    return path + " belongs to user " + std::to_string(info.st_uid) + ", not to user " +
           std::to_string(::geteuid());
  }
  if ((info.st_mode & 077) != 0) {
    return path + " is open to other users (mode " + OctalMode(info.st_mode) + ")";
  }
  return {};
}

bool IsOwnPrivateFolder(const std::string& path) { return PrivateFolderProblem(path).empty(); }

std::string PrivateFolder(const std::string& sharedTempFolder, std::string* problem) {
  std::string why;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string base = runtime;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // The session's own folder, unless it is not ours or others may write to it.
    if (IsOwnPrivateFolder(base)) {
      const std::string made = MadePrivate(base + "/quillet", why);
      if (!made.empty()) return made;
    }
  }
  std::string base = sharedTempFolder.empty() ? std::string("/tmp/") : sharedTempFolder;
  if (base.back() != '/') base += '/';
  const std::string usual = base + "quillet-" + std::to_string(::geteuid());
  std::string made = MadePrivate(usual, why);
  if (!made.empty()) return made;
  // The usual name is taken: a name of our own that nobody could have taken.
  std::string randomWhy;
  made = MadeWithRandomName(usual, randomWhy);
  if (made.empty() && problem != nullptr) {
    *problem = "No private folder for working files: " + why + "; and " + randomWhy;
  }
  return made;
}

JobFolder::~JobFolder() { Release(); }

bool JobFolder::Create(const std::string& privateFolder) {
  Release();
  // Cleared only after Release, which still needs the previous job's flag.
  keep_ = false;
  if (privateFolder.empty()) return false;
  std::string pattern = privateFolder + "job-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return false;
  path_ = std::string(buffer.data()) + "/";
  return true;
}

void JobFolder::Release() {
  if (path_.empty()) return;
  if (!keep_) {
    // Takes filesystem errors without throwing, as the destructor runs this too.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  path_.clear();
}

}  // namespace quillet::platform
