// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace quillet {

// printf-style text sized to fit, so a long path is never silently cut.
template <typename... Args>
std::string FormatText(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// `words` with %1, %2, ... replaced by `values`, in whatever order the words have them: the
// words may come from a translation.
inline std::string FillPlaceholders(const std::string& words,
                                    const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const char next = i + 1 < words.size() ? words[i + 1] : '\0';
    if (words[i] == '%' && next >= '1' && next <= '9' &&
        static_cast<std::size_t>(next - '1') < values.size()) {
      text += values[static_cast<std::size_t>(next - '1')];
      ++i;
    } else {
      text += words[i];
    }
  }
  return text;
}

}  // namespace quillet
