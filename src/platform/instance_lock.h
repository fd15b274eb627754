// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per application name: an exclusive lock on a file named after it. The
// kernel drops the lock when the process ends, also after a crash, so no stale lock remains.
#include <string>

namespace quillet {

// Where the lock for `applicationName` lives: $XDG_RUNTIME_DIR when it is the user's own and
// closed to others, else a private folder of the user's under `temporaryFolder`. A '/' in the
// name becomes '_' so it stays one name.
std::string InstanceLockPath(const std::string& applicationName,
                             const std::string& temporaryFolder);

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { kAcquired, kHeldElsewhere, kUnavailable };

  // kUnavailable when the lock file cannot be made at all; the caller decides whether to
  // run without it.
  Result Acquire(const std::string& lockPath);

 private:
  int fd_ = -1;
};

}  // namespace quillet
