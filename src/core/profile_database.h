// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shipped profile database: INI text scrambled byte by byte with the database key. At
// start-up it is turned into a plain copy in the temporary folder, read, and deleted again.
#include <string>
#include <string_view>
#include <vector>

#include "core/output_profile.h"

namespace quillet {

inline constexpr char kDatabaseFileName[] = "dsp_data.dll";
inline constexpr char kPlainCopyFileName[] = "dsp_datas.bin";

enum class ScrambleResult { kDone, kCannotOpenInput, kCannotOpenOutput };

// Byte n of the file is combined (XOR) with key character n mod (L+1), or with character 0
// when that is L: for a seven-character key the cycle is eight bytes long. Databases
// already produced depend on this order. The transform is its own inverse.
ScrambleResult ScrambleFile(const std::string& inputPath, std::string_view key,
                            const std::string& outputPath);

// The exact texts the transform prints before the process ends on a failure.
const char* ScrambleFailureText(ScrambleResult result);

// Replaces `names` with the section names of the INI file at `path`, in file order; returns
// their number.
int ListSectionNames(std::vector<std::string>& names, const std::string& path);

struct DecodedDatabase {
  ScrambleResult result = ScrambleResult::kDone;
  std::string databasePath;  // for messages
  // Empty for a sound database; otherwise what is damaged (the profiles are loaded all the
  // same, and start-up refuses them).
  std::string damage;
};

// The start-up decode: unscramble the database beside the program into the plain copy,
// list the profile names (at most kMaxProfiles; the rest are ignored), load the profiles,
// and delete the copy whatever happened.
DecodedDatabase DecodeProfileDatabase(const std::string& moduleFolder,
                                      const std::string& tempFolder, std::string_view key,
                                      std::vector<std::string>& profileNames,
                                      ProfileTable& table);

}  // namespace quillet
