// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/private_folder.h"

namespace quillet {
namespace {

// A folder only we can use: made with mode 0700, or already there, ours and not a link.
bool PrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  struct stat info {};
  return errno == EEXIST && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceLockPath(const std::string& applicationName,
                             const std::string& temporaryFolder) {
  std::string name = applicationName;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  name += ".lock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A runtime folder that others may write to (or that is not ours) would let them hold the
  // lock or listen on the socket beside it, and take the files handed to us.
  if (runtime != nullptr && runtime[0] == '/' && platform::IsOwnPrivateFolder(runtime)) {
    std::string folder = runtime;
    if (folder.back() != '/') folder += '/';
    return folder + name;
  }
  std::string folder = temporaryFolder + "quillet-" + std::to_string(::getuid());
  if (!PrivateFolder(folder)) return {};
  return folder + "/" + name;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

InstanceLock::Result InstanceLock::Acquire(const std::string& lockPath) {
  if (lockPath.empty()) return Result::kUnavailable;
  // Close-on-exec: a tool started later must not keep the lock after we end.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::kUnavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::kHeldElsewhere : Result::kUnavailable;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return Result::kAcquired;
}

}  // namespace quillet
