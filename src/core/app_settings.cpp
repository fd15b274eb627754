// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app_settings.h"

#include "core/format_text.h"
#include "core/job_end_command.h"
#include "core/paths.h"
#include "core/profile_database.h"
#include "core/recent_formats.h"
#include "core/whole_number.h"
#include "platform/folders.h"
#include "platform/ini_document.h"

namespace quillet {
namespace {

// A whole number of section "main", wherever the settings hold it.
struct NumberField {
  int (*get)(const AppSettings&) = nullptr;
  void (*set)(AppSettings&, int) = nullptr;
};

template <int AppSettings::*field>
constexpr NumberField Whole() {
  return {[](const AppSettings& s) { return s.*field; },
          [](AppSettings& s, int value) { s.*field = value; }};
}

// The file holds the split choices' numbers whole, as the window's fields count them.
template <auto field>
constexpr NumberField SplitField() {
  return {[](const AppSettings& s) { return TruncateToInt(s.split.*field); },
          [](AppSettings& s, int value) { s.split.*field = value; }};
}

// Section "main" in file order. Numbers outside [low, high] cannot be shown by the control
// that edits them (or would index past a fixed list), so they read as the default.
struct MainKey {
  const char* key;
  std::string AppSettings::*text;
  std::size_t readBytes;
  NumberField number;
  // Both ends are inclusive and apply to numbers only; text rows are bounded by readBytes instead.
  int low;
  int high;
};

// Read at start-up but never written: SaveSettings leaves the line as the user put it.
constexpr char kShutdownCommandKey[] = "ShutdownCommand";

constexpr int kAnyLow = -2147483647 - 1;
// The window's saved geometry is some 70 bytes, in base64 under a hundred characters.
constexpr int kWindowGeometryBytes = 512;
constexpr int kAnyHigh = 2147483647;
// Five short names of profiles and their commas.
constexpr std::size_t kRecentFormatsBytes = 512;
// Some hundred segments with names, as base64.
constexpr std::size_t kLastSegmentsBytes = 32768;
constexpr char kLastSegmentsSourceKey[] = "LastSegmentsSource";
constexpr char kLastSegmentsKey[] = "LastSegments";

const MainKey kMainKeys[] = {
    {"OutputFolder", &AppSettings::OutputFolder, kFolderTextBytes, {}, 0, 0},
    {"AddFilesInitDir", &AppSettings::AddFilesInitDir, kFolderTextBytes, {}, 0, 0},
    {"DecodeEngine", nullptr, 0, Whole<&AppSettings::DecodeEngine>(), 0, 2},
    // Kept as read: a later window rule tells an index that names no profile.
    {"OutputFormat", nullptr, 0, Whole<&AppSettings::OutputFormat>(), kAnyLow, kAnyHigh},
    {"CPUUsage", nullptr, 0, Whole<&AppSettings::CPUUsage>(), 0, 2},
    {"DiscLabel", &AppSettings::DiscLabel, kDiscLabelReadBytes, {}, 0, 0},
    {"SplitMode", nullptr, 0, SplitField<&SplitChoices::mode>(), 0, 3},
    {"SplitNum", nullptr, 0, SplitField<&SplitChoices::clips>(), 1, 99},
    {"SplitSec", nullptr, 0, SplitField<&SplitChoices::seconds>(), 1, 36000},
    {"SplitMB", nullptr, 0, SplitField<&SplitChoices::megabytes>(), 1, 2048},
    {"Volume", nullptr, 0, Whole<&AppSettings::Volume>(), 0, 16},
    {"DVDChapter", nullptr, 0, Whole<&AppSettings::DVDChapter>(), 0, 4},
    {"psp_id", nullptr, 0, Whole<&AppSettings::psp_id>(), kAnyLow, kAnyHigh},
    {"pspavc_id", nullptr, 0, Whole<&AppSettings::pspavc_id>(), kAnyLow, kAnyHigh},
    // Added last, so files of earlier versions read and write as before.
    {"ParallelClips", nullptr, 0, Whole<&AppSettings::ParallelClips>(), 0, 64},
    {"WindowGeometry", &AppSettings::WindowGeometry, kWindowGeometryBytes, {}, 0, 0},
};

// These keys repeat in the section of each profile, and the section is named after the profile.
struct ChoiceKey {
  const char* key;
  std::int32_t ProfileChoice::*field;
};

const ChoiceKey kChoiceKeys[] = {
    {"showprofile", &ProfileChoice::showprofile},
    {"video_quality", &ProfileChoice::video_quality},
    {"video_codec", &ProfileChoice::video_codec},
    {"video_size", &ProfileChoice::video_size},
    {"video_frame", &ProfileChoice::video_frame},
    {"video_aspect", &ProfileChoice::video_aspect},
    {"video_letterbox", &ProfileChoice::video_letterbox},
    {"video_tvtype", &ProfileChoice::video_tvtype},
    {"audio_quality", &ProfileChoice::audio_quality},
    {"audio_codec", &ProfileChoice::audio_codec},
    {"audio_sample", &ProfileChoice::audio_sample},
    {"custom_width", &ProfileChoice::custom_width},
    {"custom_height", &ProfileChoice::custom_height},
};

// How a copy is cut (0 exact, 1 at key frames); written for copy profiles only.
constexpr char kCopyCutKey[] = "copy_cut";

std::string IntText(int value) { return FormatText("%d", value); }

// Leaves one byte for the terminating NUL of the buffer size given: 1024 keeps at most 1023 bytes.
// The size must be at least 1, or the subtraction wraps round and nothing is cut.
std::string CutText(std::string_view text, std::size_t bufferBytes) {
  return std::string(text.substr(0, bufferBytes - 1));
}

// The settings keep what the file will hold: 7.9 clips in the window are stored as 7.
SplitChoices WholeNumbers(SplitChoices split) {
  for (double* number : {&split.clips, &split.seconds, &split.megabytes}) {
    *number = TruncateToInt(*number);
  }
  return split;
}

}  // namespace

AppSettings::AppSettings() : OutputFolder(DefaultOutputFolder()) {}

// The file beside the database is chosen only while the user's own is absent and that one exists.
// With neither present the own path is returned, and loading then ends up with defaults. Saving
// takes its path separately, so reading from the fallback does not make it the file that is
// written.
std::string SettingsLocation::SettingsReadPath() const {
  const std::string own = SettingsPath();
  const std::string beside = moduleFolder + kSettingsFileName;
  if (own == beside || PathExists(own) || !PathExists(beside)) return own;
  return beside;
}

std::string DefaultOutputFolder() {
  const std::string videos = platform::UserVideosFolder();
  // Neither branch adds a '/' between the parts, so both folder functions have to return text that
  // already ends in one.
  return videos.empty() ? platform::HomeFolder() + "OutputFolder/" : videos + "Quillet/";
}

LoadSettingsResult LoadSettings(const SettingsLocation& where, std::string_view databaseKey,
                                AppSettings& settings, ProfileTable& table,
                                std::string* databaseDamage) {
  table.Clear();
  const DecodedDatabase decoded = DecodeProfileDatabase(
      where.moduleFolder, where.tempFolder, databaseKey, settings.ProfileNames, table);
  if (databaseDamage) *databaseDamage = decoded.damage;
  settings.ProfileCount = static_cast<int>(settings.ProfileNames.size());
  switch (decoded.result) {
    case ScrambleResult::kCannotOpenInput:
      return LoadSettingsResult::kDatabaseUnreadable;
    case ScrambleResult::kCannotOpenOutput:
      return LoadSettingsResult::kPlainCopyFailed;
    case ScrambleResult::kDone:
      break;
  }

  platform::RemoveStaleSaveFiles(where.SettingsPath(), kStaleSaveFileSeconds);
  // An unreadable settings file reads as a missing one: every value takes its default.
  platform::IniDocument ini;
  ini.LoadFile(where.SettingsReadPath());

  const AppSettings defaults;
  for (const MainKey& k : kMainKeys) {
    if (k.text) {
      settings.*k.text = ini.ReadText(kMainSection, k.key, defaults.*k.text, k.readBytes);
    } else {
      const int fallback = k.number.get(defaults);
      const int value = ini.ReadInt(kMainSection, k.key, fallback);
      k.number.set(settings, (value < k.low || value > k.high) ? fallback : value);
    }
  }

  // Clip names are the folder followed by the file name: a folder typed into the file
  // without its '/' or relative to nothing would put clips beside it or anywhere.
  settings.OutputFolder = NormalizeOutputFolder(settings.OutputFolder, platform::HomeFolder());

  settings.ShutdownCommand =
      ini.ReadText(kMainSection, kShutdownCommandKey, defaults.ShutdownCommand, kFolderTextBytes);
  settings.RecentFormats =
      ini.ReadText(kMainSection, kRecentFormatsKey, defaults.RecentFormats, kRecentFormatsBytes);
  settings.JobEndCommand =
      ini.ReadText(kMainSection, kJobEndCommandKey, defaults.JobEndCommand, kFolderTextBytes);
  settings.LastSegmentsSource = ini.ReadText(kMainSection, kLastSegmentsSourceKey,
                                             defaults.LastSegmentsSource, kFolderTextBytes);
  settings.LastSegments =
      ini.ReadText(kMainSection, kLastSegmentsKey, defaults.LastSegments, kLastSegmentsBytes);

  const ProfileChoice defaultChoice;
  for (int i = 0; i < settings.ProfileCount; ++i) {
    ProfileChoice& choice = table.NewChoice(i);
    const std::string& section = ProfileNameAt(settings.ProfileNames, i);
    for (const ChoiceKey& k : kChoiceKeys) {
      choice.*k.field = ini.ReadInt(section, k.key, defaultChoice.*k.field);
    }
    const int cut = ini.ReadInt(section, kCopyCutKey, defaultChoice.copy_cut);
    choice.copy_cut = cut == 0 || cut == 1 ? cut : defaultChoice.copy_cut;
  }
  return LoadSettingsResult::kLoaded;
}

bool SaveSettings(const AppSettings& settings, const ProfileTable& table,
                  const std::string& settingsPath, std::string* whyNot) {
  platform::IniDocument ini;
  // Never replace a file whose other sections could not be read.
  if (ini.LoadFile(settingsPath) == platform::IniDocument::LoadResult::kUnreadable) {
    if (whyNot) *whyNot = "it cannot be read";
    return false;
  }

  for (const MainKey& k : kMainKeys) {
    ini.WriteText(kMainSection, k.key, k.text ? settings.*k.text : IntText(k.number.get(settings)));
  }
  // Until a profile is picked, the file stays as earlier versions wrote it.
  if (!settings.RecentFormats.empty()) {
    ini.WriteText(kMainSection, kRecentFormatsKey,
                  CutText(settings.RecentFormats, kRecentFormatsBytes));
  }
  // A file that never had segments keeps the lines it had.
  if (!settings.LastSegments.empty() || ini.HasKey(kMainSection, kLastSegmentsKey)) {
    ini.WriteText(kMainSection, kLastSegmentsSourceKey,
                  CutText(settings.LastSegmentsSource, kFolderTextBytes));
    // Cut short, the list would be damaged: rather none than a part.
    ini.WriteText(kMainSection, kLastSegmentsKey,
                  settings.LastSegments.size() < kLastSegmentsBytes ? settings.LastSegments : "");
  }
  // Emptied in the settings dialog, it is emptied in the file too.
  if (!settings.JobEndCommand.empty() || ini.HasKey(kMainSection, kJobEndCommandKey)) {
    ini.WriteText(kMainSection, kJobEndCommandKey,
                  CutText(settings.JobEndCommand, kFolderTextBytes));
  }
  for (int i = 0; i < settings.ProfileCount && i < kMaxProfiles; ++i) {
    const ProfileChoice* choice = table.ChoiceAt(i);
    const std::string& section = ProfileNameAt(settings.ProfileNames, i);
    if (!choice || section.empty()) break;
    for (const ChoiceKey& k : kChoiceKeys) ini.WriteText(section, k.key, IntText(choice->*k.field));
    // Only profiles that copy have a way of cutting the copy.
    const OutputProfile* profile = table.ProfileAt(i);
    if (profile && IsOriginalProfile(*profile))
      ini.WriteText(section, kCopyCutKey, IntText(choice->copy_cut));
  }
  return ini.SaveAtomically(settingsPath, whyNot);
}

bool WriteIntSetting(std::string_view section, std::string_view key, int value,
                     const std::string& settingsPath) {
  // Changes one key straight in the file; an AppSettings in memory is not updated, so a later
  // SaveSettings writes its own value over a key it covers.
  return platform::IniWriteText(settingsPath, section, key, IntText(value));
}

bool StoreWindowChoices(const WindowChoices& window, AppSettings& settings, ProfileTable& table) {
  settings.OutputFolder = CutText(window.outputFolder, kFolderTextBytes);
  settings.DiscLabel = CutText(window.discLabel, kDiscLabelBytes);
  settings.split = WholeNumbers(window.split);

  const OutputProfile* profile = table.ProfileAt(settings.OutputFormat);
  ProfileChoice* choice = table.ChoiceAt(settings.OutputFormat);
  if (!profile || !choice) return false;

  choice->video_quality = window.videoQuality;
  if (!IsDiscImageProfile(*profile)) choice->video_size = window.videoSize;
  if (IsDiscProfile(*profile)) {
    choice->video_tvtype = window.tvType;
  } else {
    choice->video_frame = window.videoFrame;
  }
  choice->video_aspect = window.videoAspect;
  choice->video_letterbox = window.letterbox;
  choice->audio_quality = window.audioQuality;
  return true;
}

bool SaveWindowChoices(const WindowChoices& window, AppSettings& settings, ProfileTable& table,
                       const std::string& settingsPath, std::string* whyNot) {
  // Clearing first lets the caller tell two failures apart: false with an empty reason can then
  // mean that no valid profile was current, without old text misleading it.
  if (whyNot) whyNot->clear();
  // The && skips the save when no profile is current; the file then stays as it was, although the
  // global fields in memory have changed.
  return StoreWindowChoices(window, settings, table) &&
         SaveSettings(settings, table, settingsPath, whyNot);
}

}  // namespace quillet
