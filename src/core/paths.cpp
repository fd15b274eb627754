// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folders.h"
#include "platform/system_version.h"

namespace quillet {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string GetModuleFolder() { return platform::ExecutableFolder(); }
std::string GetTempFolder() { return platform::TemporaryFolder(); }
std::string GetSystemFolder() { return platform::SystemLibraryFolder(); }

bool PathExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool NameTaken(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool FolderExists(const std::string& path) {
  // Asking instead of changing into the folder keeps the process's current folder untouched,
  // which matters once anything else runs beside the caller.
  return IsDirectory(path) && access(path.c_str(), X_OK) == 0;
}

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) return true;

  // An absolute path starts from the root, which is never created. A relative path has no
  // such anchor, so every one of its components is made relative to the current folder.
  std::string built = path.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos) {  // doubled slashes add no component
      if (!built.empty() && built.back() != '/') built += '/';
      built.append(path, pos, end - pos);
      if (!IsDirectory(built)) {
        // EEXIST with a folder there means someone made it meanwhile; anything else, including
        // a file of that name, is a failure. Folders already made stay.
        if (mkdir(built.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(built))) {
          return false;
        }
      }
    }
    pos = end + 1;
  }
  return true;
}

std::uint32_t GetFileSize32(const std::string& path) {
  constexpr std::uint32_t kCannotOpen = 0xFFFFFFFFu;
  // O_NONBLOCK keeps a FIFO from hanging the open; only a regular file has a size to report.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return kCannotOpen;
  struct stat info {};
  const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  if (!ok) return kCannotOpen;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) & 0xFFFFFFFFu);
}

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NormalizeOutputFolder(const std::string& folder, const std::string& homeFolder) {
  if (folder.empty()) return folder;
  std::string absolute = folder;
  if (absolute.rfind("~/", 0) == 0) {
    absolute = homeFolder + absolute.substr(2);
  } else if (absolute == "~") {
    absolute = homeFolder;
  } else if (absolute.front() != '/') {
    absolute = homeFolder + absolute;
  }
  if (absolute.back() != '/') absolute += '/';
  return absolute;
}

bool IsWindowsMajor5() { return platform::SystemMajorVersion() == 5; }
bool IsWindowsMajor6() { return platform::SystemMajorVersion() == 6; }

}  // namespace quillet
