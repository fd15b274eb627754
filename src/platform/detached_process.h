// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a program that the caller does not wait for, without a shell in between.
#include <string>
#include <string_view>
#include <vector>

namespace quillet::platform {

// Splits a command text into its words at runs of blanks and tabs. No quoting: a word is
// never more than the characters between blanks.
std::vector<std::string> SplitOnBlanks(std::string_view commandLine);

// Starts argv[0] (looked up in PATH when it holds no '/') with the given words, in a session
// of its own, with standard input, output and error on /dev/null. Returns the child's pid,
// or -1 when argv is empty or the program could not be started. The child is not waited for.
int SpawnDetached(const std::vector<std::string>& argv);

}  // namespace quillet::platform
