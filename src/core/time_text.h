// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace quillet {

// "HH:MM:SS.t" with tenths truncated; hours grow past two digits.
std::string FormatTimeText(double seconds);

// "HH:MM:SS.mmm", milliseconds rounded to the nearest; negative times count as 0.
std::string FormatPreciseTime(double seconds);

// Reads a typed time: "[[H:]M:]S[.fraction]", minutes and seconds below 60 when a larger
// unit is given, at most three decimals of a second. False, leaving `seconds` alone, for
// anything else.
bool ParsePreciseTime(const std::string& text, double& seconds);

}  // namespace quillet
