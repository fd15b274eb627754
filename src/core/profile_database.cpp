// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/profile_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>

#include "core/profile_database_check.h"
#include "platform/file_io.h"
#include "platform/ini_document.h"

namespace quillet {
namespace {

constexpr std::size_t kMaxSectionNameChars = 259;

// The plain copy has a fixed name in a folder other users may write to: never follow a
// link planted there, and never write into a file somebody else owns.
std::FILE* CreatePrivateOutput(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    // The checks above can fail without setting errno, and ScrambleFile passes errno on to its
    // caller.
    errno = EPERM;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  // After success the stream owns the descriptor and fclose closes it; after failure it is still
  // ours to close.
  if (!file) ::close(fd);
  return file;
}

}  // namespace

ScrambleResult ScrambleFile(const std::string& inputPath, std::string_view key,
                            const std::string& outputPath) {
  std::FILE* in = std::fopen(inputPath.c_str(), "rb");
  if (!in) return ScrambleResult::kCannotOpenInput;
  std::FILE* out = CreatePrivateOutput(outputPath);
  if (!out) {
    const int reason = errno;  // kept for the caller's message
    std::fclose(in);
    errno = reason;
    return ScrambleResult::kCannotOpenOutput;
  }

  const std::size_t cycle = key.size() + 1;
  std::size_t k = 0;
  bool written = true;
  unsigned char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      // k runs on across buffers, so a chunk border does not restart the key. With the key "abc"
      // the cycle is 4 and the bytes meet a, b, c, a, a, b, c, a.
      const char used = key.empty() ? '\0' : key[k < key.size() ? k : 0];
      buffer[i] ^= static_cast<unsigned char>(used);
      k = (k + 1) % cycle;
    }
    written = written && std::fwrite(buffer, 1, got, out) == got;
  }
  // A copy cut short by a read error or a full disk would load with profiles missing.
  const bool readFailed = std::ferror(in) != 0;
  int reason = errno;
  std::fclose(in);
  // fclose flushes the last buffered bytes and can fail on a full disk, so it stands left of &&
  // and runs even after a failed write.
  written = (std::fclose(out) == 0) && written;
  if (written && !readFailed) return ScrambleResult::kDone;
  if (!readFailed) reason = errno;
  ::unlink(outputPath.c_str());
  errno = reason;
  return readFailed ? ScrambleResult::kCannotOpenInput : ScrambleResult::kCannotOpenOutput;
}

const char* ScrambleFailureText(ScrambleResult result) {
  switch (result) {
    case ScrambleResult::kCannotOpenInput:
      return "cannot open in-file.\n";
    case ScrambleResult::kCannotOpenOutput:
      return "cannot open or create out-file.\n";
    case ScrambleResult::kDone:
      break;
  }
  return "";
}

int ListSectionNames(std::vector<std::string>& names, const std::string& path) {
  names = platform::IniSectionNames(path);
  for (auto& name : names) {
    if (name.size() > kMaxSectionNameChars) name.resize(kMaxSectionNameChars);
  }
  return static_cast<int>(names.size());
}

DecodedDatabase DecodeProfileDatabase(const std::string& moduleFolder,
                                      const std::string& tempFolder, std::string_view key,
                                      std::vector<std::string>& profileNames,
                                      ProfileTable& table) {
  DecodedDatabase decoded;
  decoded.databasePath = moduleFolder + kDatabaseFileName;
  // A folder of this run's own for the plain copy: two programs started at once (the window
  // and a command-line job, two jobs) share the temporary folder, and one would read or
  // remove the other's copy.
  std::string ownFolder = tempFolder + "profiles-XXXXXX";
  if (::mkdtemp(ownFolder.data()) == nullptr) {
    ownFolder.clear();
  } else {
    ownFolder += '/';
  }
  const std::string plainPath = (ownFolder.empty() ? tempFolder : ownFolder) + kPlainCopyFileName;
  const auto removeOwnFolder = [&ownFolder] {
    if (!ownFolder.empty()) ::rmdir(ownFolder.c_str());
  };

  decoded.result = ScrambleFile(decoded.databasePath, key, plainPath);
  if (decoded.result != ScrambleResult::kDone) {
    const int reason = errno;  // the caller's message names it; the clean-up must not change it
    ::unlink(plainPath.c_str());
    removeOwnFolder();
    errno = reason;
    profileNames.clear();
    return decoded;
  }
  std::string plainText;
  decoded.damage = platform::ReadWholeFile(plainPath, plainText)
                       ? FindDatabaseDamage(plainText)
                       : "its plain copy could not be read back";
  ListSectionNames(profileNames, plainPath);
  if (profileNames.size() > static_cast<std::size_t>(kMaxProfiles)) profileNames.resize(kMaxProfiles);
  LoadProfiles(plainPath, profileNames, table);
  ::unlink(plainPath.c_str());
  removeOwnFolder();
  return decoded;
}

}  // namespace quillet
