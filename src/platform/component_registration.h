// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Registers a media-support component library: loads it and calls its registration entry.
// A library that registers stays loaded for the rest of the run.
#include <string>

namespace quillet {

inline constexpr char kRegisterEntryName[] = "DllRegisterServer";

// 1 when the library loaded and its entry returned 0 or more; 0 otherwise (the library is
// then unloaded again).
int RegisterComponent(const std::string& libraryPath);

}  // namespace quillet
