// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/install_layout.h"
#include "core/paths.h"
#include "core/profile_database.h"

namespace quillet {
namespace {

// "/usr/bin/" -> "/usr/"; a folder not named like the installed program folder has no prefix.
std::string InstallPrefix(const std::string& executableFolder) {
  std::string bin = kInstalledProgramDir;  // "bin/"
  // A path no longer than "bin/" leaves no prefix, and refusing it first keeps the size
  // subtraction below from wrapping.
  if (executableFolder.size() <= bin.size() ||
      executableFolder.compare(executableFolder.size() - bin.size(), bin.size(), bin) != 0) {
    return {};
  }
  const std::string prefix = executableFolder.substr(0, executableFolder.size() - bin.size());
  // "/opt/sbin/" also ends in "bin/" but leaves "/opt/s", so the cut must fall right after a
  // slash.
  return prefix.empty() || prefix.back() != '/' ? std::string() : prefix;
}

}  // namespace

ProgramLayout ResolveProgramLayout(const std::string& executableFolder,
                                   const std::string& userConfigFolder) {
  ProgramLayout layout;
  layout.programFolder = executableFolder;
  layout.toolFolder = executableFolder;
  layout.dataFolder = executableFolder;
  const std::string userSettings = userConfigFolder + kUserSettingsSubfolder;

  const std::string prefix = InstallPrefix(executableFolder);
  // A database beside the executable wins, so a portable copy kept in some bin/ folder is not
  // taken for an installed one.
  if (!PathExists(executableFolder + kDatabaseFileName) && !prefix.empty() &&
      PathExists(prefix + kInstalledDataDir + kDatabaseFileName)) {
    layout.installed = true;
    layout.toolFolder = prefix + kInstalledToolDir;
    layout.dataFolder = prefix + kInstalledDataDir;
    layout.settingsFolder = userSettings;
    return layout;
  }
  // A portable copy keeps its settings with it, as long as it may write there.
  layout.settingsFolder =
      ::access(executableFolder.c_str(), W_OK) == 0 ? executableFolder : userSettings;
  return layout;
}

bool PrepareSettingsFolder(const ProgramLayout& layout) {
  if (layout.settingsFolder == layout.programFolder) return true;
  std::string folder = layout.settingsFolder;
  // Without its final slash the path names the folder itself. The string is not empty here, since
  // a user settings path ends in kUserSettingsSubfolder.
  folder.pop_back();
  const std::string parent = FolderOfPath(folder);
  if (!CreateFolderPath(parent)) return false;
  // Mode 0700 applies only to a folder made here; one that exists keeps its permissions.
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  // EEXIST also comes back when a plain file holds the name, so the folder test decides.
  return errno == EEXIST && FolderExists(folder);
}

}  // namespace quillet
