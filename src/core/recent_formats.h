// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output format profiles the user picked last, as the settings keep them: their short
// names, newest first, separated by commas. Names, not positions, so that a database that
// gains or loses profiles still finds them.
#include <cstddef>
#include <string>
#include <vector>

namespace quillet {

inline constexpr char kRecentFormatsKey[] = "RecentFormats";
inline constexpr std::size_t kRecentFormatsKept = 5;

// The names in `stored`, newest first, without empty or repeated ones.
std::vector<std::string> RecentFormatNames(const std::string& stored);

// `stored` with `shortname` moved (or added) to the front, at most kRecentFormatsKept names.
std::string WithRecentFormat(const std::string& stored, const std::string& shortname);

}  // namespace quillet
