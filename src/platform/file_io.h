// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

namespace quillet::platform {

// Writes all of `data`, retrying short writes; false on any error.
bool WriteAll(int fd, std::string_view data);

// Creates or truncates `path` and writes `data` to it. Never follows a link at `path`: our
// fixed names in the shared temporary folder must not be redirected into someone's files.
// False when the file could not be opened, written completely or closed.
bool WriteWholeFile(const std::string& path, std::string_view data);

// Replaces `data` with the whole content of `path`; false (errno set) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& data);

}  // namespace quillet::platform
