// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Messages that the tools (and the player) post to the main window: fixed 16-byte records
// written to the window's message pipe. A window handle is the pipe's write descriptor.
#include <cstddef>
#include <cstdint>

namespace quillet {

inline constexpr std::uint32_t WM_TOOL_PROGRESS = 0x720;
inline constexpr std::uint32_t WM_PLAYER_NOTIFY = 0x72b;

// The descriptor a tool finds the window's message pipe on. A tool is started with exactly
// its standard input, output and error and this one; the record's hwndNotify names it.
inline constexpr std::uint32_t kToolPipeDescriptor = 3;

struct PostedMessage {
  std::uint32_t message;
  std::uint32_t wParam;
  std::int64_t lParam;
};
static_assert(sizeof(PostedMessage) == 16);
static_assert(offsetof(PostedMessage, wParam) == 4);
static_assert(offsetof(PostedMessage, lParam) == 8);

// Non-blocking: a full pipe drops the record (all posted records are progress reports).
// False when it was not written.
bool PostWindowMessage(std::uint32_t windowHandle, std::uint32_t message, std::uint32_t wParam,
                       std::int64_t lParam);

}  // namespace quillet
