// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JSON string literals for byte strings that need not be UTF-8 (file names on Linux are
// bytes). Every byte that is not part of valid UTF-8 is written as \u00XX of the byte, so
// each line stays valid JSON; valid UTF-8 is written as it is. ReadJsonString takes such a
// literal back to the exact bytes.
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

bool IsValidUtf8(std::string_view text);

// The literal, quotes included.
std::string JsonString(std::string_view bytes);

// Two lower-case hex digits per byte: the exact bytes of a name for a reader that wants them.
std::string HexBytes(std::string_view bytes);

// The bytes of the literal that starts at text[at] (a '"'), as JsonString wrote them: \u0080
// to \u00ff stand for single bytes, since JsonString writes valid UTF-8 as it is. `at` moves
// past the closing quote. Nothing when it is no complete literal.
std::optional<std::string> ReadJsonString(std::string_view text, std::size_t& at);

}  // namespace quillet
