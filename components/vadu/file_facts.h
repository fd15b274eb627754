// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain facts about the files a run reads and writes, asked of the file system without
// opening them for long: a pipe or a device must never hold the tool in open().
#include <cstdint>
#include <string>

namespace quillet::tools {

// A pipe or a device where the source should be would keep ffmpeg (and this tool, in open())
// waiting for ever, out of reach of the Stop button. Opened without waiting and looked at.
bool IsReadableRegularFile(const std::string& path, std::string& why);

bool SameFile(const std::string& a, const std::string& b);

std::uint64_t FileSize(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace quillet::tools
