// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's settings: global choices in section "main" of the settings file beside the
// program, and one section of per-profile choices for every output format profile.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_profile.h"
#include "core/split_choices.h"

namespace quillet {

inline constexpr char kSettingsFileName[] = "savedata.dll";
inline constexpr char kMainSection[] = "main";

// Text capacities, terminating NUL included, as the settings' fixed buffers hold them.
inline constexpr std::size_t kFolderTextBytes = 1024;
inline constexpr std::size_t kDiscLabelBytes = 260;
inline constexpr std::size_t kDiscLabelReadBytes = 256;

struct AppSettings {
  std::string OutputFolder;  // ends in '/'
  std::string AddFilesInitDir = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
  int OutputFormat = 0;  // negative: no profile chosen
  int DecodeEngine = 0;
  int CPUUsage = 0;
  int ParallelClips = 0;  // clips encoded at once; 0: as many as the machine has cores
  int ShutdownWhenDone = 0;  // never stored
  // The command that powers the machine off; empty: the system's own. Only read, so that a
  // value put in the file by hand (or by a test) is the only way to change it.
  std::string ShutdownCommand;
  std::string DiscLabel = "MyDisc";
  std::string WindowGeometry;  // the main window's size, place and maximised state (base64)
  // The profiles picked last (core/recent_formats.h); written only once there is one.
  std::string RecentFormats;
  // Run when a job has made all its clips (core/job_end_command.h); written only once set.
  std::string JobEndCommand;
  // The segments of the video open last, a CSV cut list in base64, and that video's path;
  // written only once there were segments.
  std::string LastSegmentsSource;
  std::string LastSegments;
  // Its numbers are whole, as the file holds them.
  SplitChoices split;
  int Volume = 8;
  int DVDChapter = 2;
  int psp_id = 1;
  int pspavc_id = 1;
  std::vector<std::string> ProfileNames;
  int ProfileCount = 0;

  AppSettings();  // OutputFolder: DefaultOutputFolder()
};

// The user's videos folder with a "Quillet/" subfolder, or ~/OutputFolder/ when the desktop
// names no videos folder.
std::string DefaultOutputFolder();

// The main window's state that is stored when one of its handlers runs.
struct WindowChoices {
  std::string outputFolder;
  std::string discLabel;
  SplitChoices split;
  // List selections; -1 for a list with no selection.
  int videoQuality = -1;
  int videoSize = -1;
  int tvType = -1;
  int videoFrame = -1;
  int videoAspect = -1;
  int letterbox = 0;
  int audioQuality = -1;
};

// Where start-up finds the program's files.
struct SettingsLocation {
  std::string moduleFolder;    // the profile database; ends in '/'
  std::string tempFolder;      // ends in '/'
  std::string settingsFolder;  // the settings file; empty: moduleFolder
  std::string SettingsPath() const {
    return (settingsFolder.empty() ? moduleFolder : settingsFolder) + kSettingsFileName;
  }
  // The file start-up reads: the settings file, or while there is none yet, a settings file
  // beside the profile database (what a portable copy left, or a site's defaults).
  std::string SettingsReadPath() const;
};

enum class LoadSettingsResult { kLoaded, kDatabaseUnreadable, kPlainCopyFailed };

// Clears the table, decodes the profile database and loads its profiles, then reads the
// settings file. Values that no control could show fall back to their defaults (see the
// .cpp). Stops before reading settings when the database cannot be decoded. A database that
// decodes but is damaged still loads; `databaseDamage`, when given, receives what is wrong
// (empty when nothing is).
LoadSettingsResult LoadSettings(const SettingsLocation& where, std::string_view databaseKey,
                                AppSettings& settings, ProfileTable& table,
                                std::string* databaseDamage = nullptr);

// Writes section "main" and every profile's choices in one atomic replacement of the file;
// other keys and sections in it stay. A read-only file is left as it is; a link is written
// through to its target. False when the file could not be written, with the reason in
// `whyNot` when given.
bool SaveSettings(const AppSettings& settings, const ProfileTable& table,
                  const std::string& settingsPath, std::string* whyNot = nullptr);

bool WriteIntSetting(std::string_view section, std::string_view key, int value,
                     const std::string& settingsPath);

// Copies the window's state into the settings and the current profile's choices. False,
// with only the global fields updated, when no valid profile is current.
bool StoreWindowChoices(const WindowChoices& window, AppSettings& settings, ProfileTable& table);

// StoreWindowChoices, then SaveSettings when a profile is current. `whyNot` receives the
// reason when the file could not be written, and stays empty otherwise.
bool SaveWindowChoices(const WindowChoices& window, AppSettings& settings, ProfileTable& table,
                       const std::string& settingsPath, std::string* whyNot = nullptr);

// Temporary files of saves cut off (by a kill or a crash) older than this are removed at
// start-up.
inline constexpr int kStaleSaveFileSeconds = 60;

}  // namespace quillet
