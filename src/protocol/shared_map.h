// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A named POSIX shared-memory region: the window creates it, the tools open it by name.
#include <cstddef>
#include <string>

#include "protocol/status_block.h"

namespace quillet {

// "/" + name + "-" + uid: one object per user, so two users' programs never share a record.
std::string SharedObjectName(const std::string& regionName);

class SharedMap {
 public:
  SharedMap() = default;
  virtual ~SharedMap();
  SharedMap(const SharedMap&) = delete;
  SharedMap& operator=(const SharedMap&) = delete;

  // Creates (or reuses) the region with mode 0600, sized exactly `size` (0 means the status
  // block's size), zero-filled when new, and maps it. False when that fails.
  bool Open(const std::string& regionName, std::size_t size = 0);
  // Unmaps and unlinks the region.
  void Close();
  bool IsOpen() const { return view_ != nullptr; }
  void* View() const { return view_; }
  StatusBlock* Block() const { return static_cast<StatusBlock*>(view_); }

 private:
  void* view_ = nullptr;
  std::size_t size_ = 0;
  std::string objectName_;
};

// The tools' side: maps an existing region read-write without creating it. Null on failure.
StatusBlock* OpenStatusBlock(const std::string& regionName);

}  // namespace quillet
