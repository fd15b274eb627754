/*
 * Finds or makes a per-user directory, then a uniquely named subfolder in it for each job. Create
 * uses the string from PrivateFolder as a prefix, so its trailing slash matters, and an empty one
 * makes Create fail. A job's folder lasts until Release, which the next Create and the destructor
 * also call.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace quillet::platform {
namespace {

// A folder only this user can enter: ours, a real folder (no link), no rights for others.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  // Our own folder with a looser mode is tightened, not refused: 0755 & 077 gives 055, so it
  // becomes 0700.
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string MadePrivate(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsOwnPrivateFolder(path) ? path + "/" : std::string();
}

}  // namespace

std::string PrivateFolder(const std::string& sharedTempFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    struct stat info {};
    // The session's own folder: ours and closed to others by definition; checked anyway.
    if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
      std::string base = runtime;
      if (base.back() == '/') base.pop_back();
      const std::string made = MadePrivate(base + "/quillet");
      // Otherwise fall through to the temporary folder.
      if (!made.empty()) return made;
    }
  }
  std::string base = sharedTempFolder.empty() ? std::string("/tmp/") : sharedTempFolder;
  if (base.back() != '/') base += '/';
  return MadePrivate(base + "quillet-" + std::to_string(::geteuid()));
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
