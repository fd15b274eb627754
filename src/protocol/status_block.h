// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 1160-byte record shared with the tool processes. Its layout is a wire format: the
// tools are separate programs, so every offset is fixed and checked here.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillet {

inline constexpr std::size_t kStatusBlockSize = 1160;

enum ToolResult : std::int32_t {
  kToolDone = 0,
  kToolFailed = 1,
  kToolCancelled = 2,
  kToolFatal = 99,
};

struct StatusBlock {
  std::uint32_t hwndNotify;  // message pipe handle the tools post progress to
  std::int32_t resultCode;
  std::uint8_t reserved1[1024];
  std::int32_t jobFlag;
  std::int32_t cancelRequest;
  std::int32_t cpuUsage;
  std::uint8_t reserved2[100];
  double rangeLength;
  double rangePosition;
};

static_assert(sizeof(StatusBlock) == kStatusBlockSize);
static_assert(offsetof(StatusBlock, hwndNotify) == 0);
static_assert(offsetof(StatusBlock, resultCode) == 4);
static_assert(offsetof(StatusBlock, reserved1) == 8);
static_assert(offsetof(StatusBlock, jobFlag) == 1032);
static_assert(offsetof(StatusBlock, cancelRequest) == 1036);
static_assert(offsetof(StatusBlock, cpuUsage) == 1040);
static_assert(offsetof(StatusBlock, reserved2) == 1044);
static_assert(offsetof(StatusBlock, rangeLength) == 1144);
static_assert(offsetof(StatusBlock, rangePosition) == 1152);

// Fields that one process writes while the other one runs go through these, so neither side
// reads a torn or stale value.
inline std::int32_t LoadShared(const std::int32_t& field) {
  return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(field)).load();
}
inline void StoreShared(std::int32_t& field, std::int32_t value) {
  std::atomic_ref<std::int32_t>(field).store(value);
}

}  // namespace quillet
