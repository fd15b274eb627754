// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command lines are built as one text and split into argv with the usual Windows rules:
// blanks separate, double quotes group, \" is a quote, backslashes before a quote escape.
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The text to put between double quotes so that SplitCommandLine gives `text` back
// unchanged: quotes become \" and backslashes that precede a quote (or the closing quote)
// are doubled. No file name can end the quoted argument early or add an option.
std::string EscapeQuoted(std::string_view text);

// The command line that SplitCommandLine splits into `args` again: an argument that is
// empty or holds a blank or a quote goes between quotes.
std::string JoinCommandLine(const std::vector<std::string>& args);

}  // namespace quillet
