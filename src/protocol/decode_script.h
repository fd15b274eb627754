// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A two-line script that opens a video through the system decoder at a constant 30 frames
// per second; the player and the encoder take it in place of videos they cannot read.
#include <string>

namespace quillet {

// The script's string escape: every backslash doubled.
std::string DoubleBackslashes(const std::string& path);

// The script's path: the temporary folder, "temp_0000_", a five-character tag, ".aok".
std::string DecodeScriptPath(const std::string& tempFolder);

// Sets `scriptPath` (even on failure) and writes the script naming `videoPath`.
// 1 when written; 0 when the file could not be written or the path holds a double quote,
// which the script's string syntax cannot carry, or a line break, which would split the
// script's first line. A refused path also removes the previous script.
int WriteDecodeScript(const std::string& videoPath, const std::string& tempFolder,
                      std::string& scriptPath);

}  // namespace quillet
