// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tick_count.h"

#include <ctime>

namespace quillet::platform {

std::uint32_t TickCount32() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);  // wraps after about 49.7 days, as callers expect
}

}  // namespace quillet::platform
