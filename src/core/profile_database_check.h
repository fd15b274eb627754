// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells a damaged profile database from a good one after it has been unscrambled. The file
// carries no checksum, so damage shows as text that no profile database holds: bytes that
// are not text, lines that are neither a section, a key nor a comment, a profile without one
// of the keys every profile carries, or a list value that does not parse.
#include <string>
#include <string_view>

namespace quillet {

// Empty when `plainText` is a usable profile database; otherwise what is wrong and where,
// in words for the user ("line 12: ...", "profile \"DVD\" has no key command1").
std::string FindDatabaseDamage(std::string_view plainText);

}  // namespace quillet
