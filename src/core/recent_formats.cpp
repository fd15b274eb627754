// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/recent_formats.h"

#include <algorithm>

namespace quillet {

// Reads the comma-separated setting into a list and writes it back with one name moved to the
// front. Updates go through the same reader, so empty and repeated names vanish from the setting
// then.
std::vector<std::string> RecentFormatNames(const std::string& stored) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // For "a,b" start runs 0, 2, 4 and stops past the size of 3.
  while (start <= stored.size()) {
    const std::size_t comma = std::min(stored.find(',', start), stored.size());
    std::string name = stored.substr(start, comma - start);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(std::move(name));
    }
    start = comma + 1;
  }
  return names;
}

std::string WithRecentFormat(const std::string& stored, const std::string& shortname) {
  std::vector<std::string> names = RecentFormatNames(stored);
  // Removing the name first keeps it single: "A,B,C" with C becomes "C,A,B".
  names.erase(std::remove(names.begin(), names.end(), shortname), names.end());
  // A comma would split the name itself when it is read back.
  if (!shortname.empty() && shortname.find(',') == std::string::npos) {
    names.insert(names.begin(), shortname);
  }
  if (names.size() > kRecentFormatsKept) names.resize(kRecentFormatsKept);
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

}  // namespace quillet
