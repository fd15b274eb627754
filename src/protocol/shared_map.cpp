// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/shared_map.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillet {
namespace {

// The whole name, slash included, stays within NAME_MAX - 1: current glibc takes NAME_MAX
// characters after the slash, but some older releases stop at NAME_MAX - 2.
constexpr std::size_t kMaxObjectName = NAME_MAX - 1;

}  // namespace

std::string SharedObjectName(const std::string& regionName) {
  const std::string suffix = "-" + std::to_string(geteuid());
  std::string name = regionName;
  // A slash would make the name a path; the application name may hold one.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::size_t room = kMaxObjectName - 1 - suffix.size();
  if (name.size() > room) name.resize(room);
  return "/" + name + suffix;
}

SharedMap::~SharedMap() { Close(); }

bool SharedMap::Open(const std::string& regionName, std::size_t size) {
  Close();
  if (size == 0) size = kStatusBlockSize;
  const std::string objectName = SharedObjectName(regionName);

  // Try to create it first, so we know whether a failure later leaves our own litter.
  bool created = true;
  int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = shm_open(objectName.c_str(), O_RDWR, 0600);
  }
  if (fd < 0) return false;

  auto fail = [&] {
    close(fd);
    if (created) shm_unlink(objectName.c_str());
    return false;
  };
  struct stat info;
  // /dev/shm is shared by all users: someone else's object of our name could read the
  // record or feed us a forged one.
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid()) return fail();
  // The mode given to shm_open passes through the umask, and a leftover object keeps the
  // mode it was made with.
  if (fchmod(fd, 0600) != 0) return fail();
  // Zero-fills a new object; a leftover from an earlier run keeps its content.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return fail();
  void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return fail();
  close(fd);

  view_ = view;
  size_ = size;
  objectName_ = objectName;
  return true;
}

void SharedMap::Close() {
  if (view_ != nullptr) munmap(view_, size_);
  if (!objectName_.empty()) shm_unlink(objectName_.c_str());
  view_ = nullptr;
  size_ = 0;
  objectName_.clear();
}

StatusBlock* OpenStatusBlock(const std::string& regionName) {
  const int fd = shm_open(SharedObjectName(regionName).c_str(), O_RDWR, 0);
  if (fd < 0) return nullptr;
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (info.st_uid != geteuid()) {
    error = EACCES;
  } else if (info.st_size < static_cast<off_t>(kStatusBlockSize)) {
    error = EINVAL;
  }
  void* view = MAP_FAILED;
  if (error == 0) {
    view = mmap(nullptr, kStatusBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) error = errno;
  }
  close(fd);
  // errno tells the tool why, for its log.
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  return static_cast<StatusBlock*>(view);
}

}  // namespace quillet
