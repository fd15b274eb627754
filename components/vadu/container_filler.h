// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Grows a finished media file to an exact size with its container's own filler (an MP4/MOV
// `free` box, an AVI `JUNK` chunk, MPEG padding packets, ...), so players ignore it.
#include <cstdint>
#include <string>

namespace quillet::tools {

// False (file unchanged, reason in `error`) when the container has no filler we can add or
// the file is already larger than `targetBytes`.
bool PadToSize(const std::string& path, const std::string& muxer, std::uint64_t targetBytes,
               std::string& error);

}  // namespace quillet::tools
