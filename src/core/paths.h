// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small file-system helpers shared by every layer. Folder texts that these return end in '/'
// where noted, so callers append file names directly.
#include <cstdint>
#include <string>

namespace quillet {

inline constexpr std::size_t kMaxPathChars = 259;  // a path buffer holds 260 with its NUL

std::string GetModuleFolder();  // ends in '/'
std::string GetTempFolder();    // ends in '/'
std::string GetSystemFolder();  // no trailing '/'

bool PathExists(const std::string& path);
// Anything at the name, a link included (one that leads nowhere is still no free name).
bool NameTaken(const std::string& path);
bool FolderExists(const std::string& path);
bool CreateFolderPath(const std::string& path);
std::uint32_t GetFileSize32(const std::string& path);  // 0xFFFFFFFF when it cannot be opened

std::string FolderOfPath(const std::string& path);  // up to and including the last '/'

// An output folder as clip names need it: absolute (a relative one, or one starting with
// "~/", is taken inside `homeFolder`, which ends in '/') and ending in '/'. Empty stays empty.
std::string NormalizeOutputFolder(const std::string& folder, const std::string& homeFolder);

bool IsWindowsMajor5();
bool IsWindowsMajor6();

}  // namespace quillet
