#pragma once
#include <string>

namespace quillet {

// "HH:MM:SS.t" with tenths truncated; hours grow past two digits.
std::string FormatTimeText(double seconds);

}  // namespace quillet
