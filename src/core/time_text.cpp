#include "core/time_text.h"

#include <cstdint>
#include <cstdio>
#include <limits>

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

}  // namespace quillet
