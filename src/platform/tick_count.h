// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace quillet::platform {

// Milliseconds of the monotonic clock, as an unsigned 32-bit value that wraps.
std::uint32_t TickCount32();

}  // namespace quillet::platform
