// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <algorithm>
#include <vector>

namespace quillet {

std::string FormatTimeText(double seconds) {
  // Tenths of a second, truncated. Times before zero (and NaN) show as zero; times beyond
  // what 32 bits of tenths hold show as the largest, so the conversion is always defined.
  const double tenths = seconds * 10.0;
  std::int32_t t = 0;
  if (tenths >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    t = std::numeric_limits<std::int32_t>::max();
  } else if (tenths > 0.0) {
    t = static_cast<std::int32_t>(tenths);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%01d", static_cast<int>(t / 36000),
                static_cast<int>((t % 36000) / 600), static_cast<int>((t % 600) / 10),
                static_cast<int>(t % 10));
  return text;
}

std::string FormatPreciseTime(double seconds) {
  // Whole milliseconds, up to about 290 million years: enough for any video.
  std::int64_t ms = 0;
  if (seconds > 0.0 && std::isfinite(seconds)) {
    ms = static_cast<std::int64_t>(std::llround(std::min(seconds, 9.0e12) * 1000.0));
  }
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

bool ParsePreciseTime(const std::string& text, double& seconds) {
  // Blanks around the text are forgiven; inside it they are not.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t");
  const std::string body = text.substr(first, last - first + 1);

  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = body.find(':', start);
    parts.push_back(body.substr(start, colon == std::string::npos ? colon : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() > 3) return false;

  std::string secondsPart = parts.back();
  std::string fraction;
  if (const std::size_t dot = secondsPart.find('.'); dot != std::string::npos) {
    fraction = secondsPart.substr(dot + 1);
    secondsPart.resize(dot);
    if (fraction.empty() || fraction.size() > 3) return false;
  }
  parts.back() = secondsPart;
  auto digits = [](const std::string& part) {
    if (part.empty() || part.size() > 9) return false;
    for (const char c : part) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  for (const std::string& part : parts) {
    if (!digits(part)) return false;
  }
  if (!fraction.empty() && !digits(fraction)) return false;

  double total = 0.0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const long long value = std::stoll(parts[i]);
    // Below the largest unit, a part counts up to 59 only.
    if (i > 0 && value > 59) return false;
    total = total * 60.0 + static_cast<double>(value);
  }
  if (!fraction.empty()) {
    total += static_cast<double>(std::stoll(fraction)) / std::pow(10.0, fraction.size());
  }
  seconds = total;
  return true;
}

}  // namespace quillet
