// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The XML description of a VCD or SVCD disc that the VCD image tool reads.
#include <cstdarg>
#include <string>
#include <vector>

namespace quillet {

class VideoCdDescription {
 public:
  virtual ~VideoCdDescription() = default;

  int DiscKind = 3;  // 1 vcd 1.0, 2 vcd 1.1, 3 vcd 2.0, 4 svcd 1.0, 5 hqvcd 1.0
  std::vector<std::string> sequenceFiles;
  std::string volumeLabel = "no_volume";  // at most 127 characters are written

  // `applicationId` and `publisherId` are the product and maker names. 0 on success, -1 on
  // failure (kind outside 1..5, empty path, file not creatable, nothing written).
  int WriteDescription(const std::string& path, const std::string& applicationId,
                       const std::string& publisherId) const;
};

// n blanks, then the formatted text.
std::string IndentedLine(int n, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces '&' and the listed Latin-1 letters by "&#NNN;" references; other bytes unchanged.
std::string EscapePath(const std::string& text);

}  // namespace quillet
