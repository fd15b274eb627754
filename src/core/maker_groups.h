// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Device makers and format families, in the order the profile database lists its profiles.
// A profile belongs to the group whose prefix its short name contains.
#include <array>

namespace quillet {

struct MakerGroup {
  const char* shownName;
  const char* prefix;
};

inline constexpr std::array<MakerGroup, 14> kMakerGroups{{
    {"Generic", "generic-"},
    {"VCD SVCD DVD", "disc-"},
    {"Apple", "apple-"},
    {"Sony", "sony-"},
    {"BlackBerry", "blackberry-"},
    {"Archos", "archos-"},
    {"Creative", "creative-"},
    {"iRiver", "iriver-"},
    {"Nokia", "nokia-"},
    {"Motorola", "motorola-"},
    {"Sony Ericsson", "sonyericsson-"},
    {"Palm", "palm-"},
    {"MicroSoft", "microsoft-"},
    {"Modern formats", "modern-"},
}};

}  // namespace quillet
