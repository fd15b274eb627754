// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "core/profile_database.h"
#include "platform/folders.h"
#include "platform/ini_document.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

// The same key scrambles the database in SetUp and is passed to every LoadSettings call; the two
// uses have to agree for the profiles to be readable.
constexpr char kKey[] = "k3y-abc";

// Section order sets the profile indexes the tests rely on: Phone is 0, DVD Disc is 1 and DVD
// Image is 2. The short names matter too, because StoreWindowChoices stores different fields for
// each of these three.
constexpr char kDatabase[] =
    "[Phone]\nprofile_shortname=nokia-3gp\n"
    "[DVD Disc]\nprofile_shortname=disc-dvd\n"
    "[DVD Image]\nprofile_shortname=disc-dvdimg\n";

// Gives each test a fresh pair of folders with a scrambled three-profile database already in
// place. A test may then write a settings file, calls Load to fill `settings` and `table`, and
// checks those members or saves them and reads the file text back. No settings file exists until a
// test makes one, so a plain Load shows the defaults.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string plain = temp.Write("plain.ini", kDatabase);
    // A fatal failure inside SetUp makes GoogleTest skip the test body, so no test runs against a
    // missing database.
    ASSERT_EQ(ScrambleFile(plain, kKey, module.File(kDatabaseFileName)), ScrambleResult::kDone);
    where = {module.path(), temp.path(), {}};
  }
  // The ASSERT returns from this helper only; after a failed load the calling test still carries
  // on. Repeated calls reuse the same `settings` and `table`, so a later load has to overwrite
  // what an earlier one left there.
  void Load() { ASSERT_EQ(LoadSettings(where, kKey, settings, table), LoadSettingsResult::kLoaded); }
  // Returns the path of the written file, so a test can hand it straight to SaveSettings or
  // ReadWholeFile.
  std::string WriteSettings(const std::string& text) {
    return module.Write(kSettingsFileName, text);
  }

  // Holds the scrambled database and the settings file, the two inputs of a load.
  TempFolder module;
  // Kept apart from `module`: it receives the plain database text, and its path goes to the loader
  // as the second part of `where`.
  TempFolder temp;
  SettingsLocation where;
  AppSettings settings;
  ProfileTable table;
};

TEST_F(SettingsTest, FirstRunGivesTheDefaults) {
  Load();
  EXPECT_EQ(settings.ProfileCount, 3);
  EXPECT_EQ(settings.ProfileNames, (std::vector<std::string>{"Phone", "DVD Disc", "DVD Image"}));
  EXPECT_EQ(settings.OutputFolder, DefaultOutputFolder());
  EXPECT_EQ(settings.AddFilesInitDir, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
  EXPECT_EQ(settings.DiscLabel, "MyDisc");
  EXPECT_EQ(settings.OutputFormat, 0);
  EXPECT_EQ(settings.split.mode, 0);
  EXPECT_EQ(settings.split.clips, 4);
  EXPECT_EQ(settings.split.seconds, 600);
  EXPECT_EQ(settings.split.megabytes, 740);
  EXPECT_EQ(settings.Volume, 8);
  EXPECT_EQ(settings.DVDChapter, 2);
  EXPECT_EQ(settings.psp_id, 1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(table.ChoiceAt(i), nullptr);
    EXPECT_EQ(table.ChoiceAt(i)->showprofile, 1);
    EXPECT_EQ(table.ChoiceAt(i)->video_letterbox, 1);
    EXPECT_EQ(table.ChoiceAt(i)->custom_width, 0);
  }
  // Three profiles fill slots 0 to 2, so 3 is the first index past the end and yields a null
  // pointer, not a default choice.
  EXPECT_EQ(table.ChoiceAt(3), nullptr);
  // Loading must leave no unscrambled copy of the database behind in the temporary folder.
  EXPECT_FALSE(std::filesystem::exists(temp.File(kPlainCopyFileName)));
}

TEST_F(SettingsTest, ReadsProfileSectionsWhateverTheirLetterCase) {
  // The database spells the section "DVD Disc" and the key is normally lower case, so both a
  // section and a key have to match without regard to case here.
  WriteSettings("[main]\nSplitMode=2\n[dvd disc]\nvideo_tvtype=1\nVIDEO_QUALITY=-1\n");
  Load();
  EXPECT_EQ(settings.split.mode, 2);
  EXPECT_EQ(table.ChoiceAt(1)->video_tvtype, 1);
  EXPECT_EQ(table.ChoiceAt(1)->video_quality, -1);
  // Phone has no section in this file and keeps its defaults, which also shows that the disc
  // values did not spill into a neighbouring slot.
  EXPECT_EQ(table.ChoiceAt(0)->video_tvtype, 0);
  EXPECT_EQ(table.ChoiceAt(0)->showprofile, 1);
}

TEST_F(SettingsTest, SaveAndLoadRoundTripKeepingForeignLines) {
  // Holds a comment, a key the program does not know and a section with no matching profile.
  // Saving has to edit around all three instead of rewriting the file from scratch.
  const std::string path = WriteSettings(
      "; mine\n[main]\nSplitMode=1\nForeign=keep me\n[Old Profile]\nshowprofile=0\n");
  Load();
  // The folder already ends in a slash, so the loader has nothing to add and the reloaded value
  // can be compared directly. The spaces check that a value is not cut at the first blank.
  settings.OutputFolder = "/media/videos and more/";
  settings.AddFilesInitDir = "/home/someone/Videos";
  settings.DiscLabel = "Holiday 2026";
  settings.OutputFormat = 2;
  settings.split.mode = 3;
  settings.split.clips = 12;
  settings.split.seconds = 90;
  settings.split.megabytes = 700;
  settings.Volume = 16;
  settings.DVDChapter = 0;
  // Unlike the split values, this field has no fallback for a negative number: -5 must come back
  // as -5.
  settings.psp_id = -5;
  settings.RecentFormats = "generic-mp4,apple-ipod";
  settings.JobEndCommand = "/usr/bin/paplay /usr/share/sounds/done.oga";
  table.ChoiceAt(1)->video_tvtype = 1;
  table.ChoiceAt(2)->custom_width = 400;
  table.ChoiceAt(2)->showprofile = 0;
  ASSERT_TRUE(SaveSettings(settings, table, path));

  const std::string text = ReadWholeFile(path);
  // SplitMode changes from 1 to 3 on its own line, still between the section header and the
  // foreign key, so a known key is updated in place.
  EXPECT_NE(text.find("; mine\n[main]\nSplitMode=3\nForeign=keep me\n"), std::string::npos);
  EXPECT_NE(text.find("[Old Profile]\nshowprofile=0\n"), std::string::npos);

  // Fresh objects make sure the values compared below came from the file and not from memory.
  AppSettings reloaded;
  ProfileTable reloadedTable;
  ASSERT_EQ(LoadSettings(where, kKey, reloaded, reloadedTable), LoadSettingsResult::kLoaded);
  EXPECT_EQ(reloaded.OutputFolder, settings.OutputFolder);
  EXPECT_EQ(reloaded.AddFilesInitDir, settings.AddFilesInitDir);
  EXPECT_EQ(reloaded.DiscLabel, "Holiday 2026");
  EXPECT_EQ(reloaded.RecentFormats, "generic-mp4,apple-ipod");
  EXPECT_EQ(reloaded.JobEndCommand, settings.JobEndCommand);
  EXPECT_EQ(reloaded.OutputFormat, 2);
  EXPECT_EQ(reloaded.split.mode, 3);
  EXPECT_EQ(reloaded.split.clips, 12);
  EXPECT_EQ(reloaded.split.seconds, 90);
  EXPECT_EQ(reloaded.split.megabytes, 700);
  EXPECT_EQ(reloaded.Volume, 16);
  EXPECT_EQ(reloaded.DVDChapter, 0);
  EXPECT_EQ(reloaded.psp_id, -5);
  EXPECT_EQ(reloadedTable.ChoiceAt(1)->video_tvtype, 1);
  EXPECT_EQ(reloadedTable.ChoiceAt(2)->custom_width, 400);
  EXPECT_EQ(reloadedTable.ChoiceAt(2)->showprofile, 0);
}

TEST_F(SettingsTest, SaveWritesKeysInTheirOrderAndStopsAtAnEmptySlot) {
  Load();
  ProfileTable partial;
  // Only slot 0 is filled while `settings` still counts three profiles. The save writes Phone,
  // stops at empty slot 1 and still reports success.
  partial.NewChoice(0);
  const std::string path = module.File(kSettingsFileName);
  ASSERT_TRUE(SaveSettings(settings, partial, path));
  const std::string text = ReadWholeFile(path);
  // Searching backwards from position 0 can match only at the start of the text, so this means
  // "begins with".
  EXPECT_EQ(text.rfind("[main]\nOutputFolder=", 0), 0u);
  // The long string is matched as one piece, so it pins both the order of the keys and that
  // nothing stands between them. The folder keys are looked for by name alone.
  for (const char* later : {"\nAddFilesInitDir=", "\nDecodeEngine=0\nOutputFormat=0\nCPUUsage=0\n"
                            "DiscLabel=MyDisc\nSplitMode=0\nSplitNum=4\nSplitSec=600\n"
                            "SplitMB=740\nVolume=8\nDVDChapter=2\npsp_id=1\npspavc_id=1\nParallelClips=0\n"
                            "WindowGeometry=\n"
                            "[Phone]\nshowprofile=1\nvideo_quality=0\nvideo_codec=0\n"
                            "video_size=0\nvideo_frame=0\nvideo_aspect=0\nvideo_letterbox=1\n"
                            "video_tvtype=0\naudio_quality=0\naudio_codec=0\naudio_sample=0\n"
                            "custom_width=0\ncustom_height=0\n"}) {
    EXPECT_NE(text.find(later), std::string::npos) << later;
  }
  EXPECT_EQ(text.find("[DVD Disc]"), std::string::npos);
}

TEST_F(SettingsTest, ValuesNoControlCouldShowFallBackToDefaults) {
  const std::string longFolder = "/" + std::string(4999, 'f');
  // Each split value, Volume, DVDChapter and DecodeEngine lies outside its accepted range. Volume
  // 17 is one past the 16 that the round trip test keeps, and DVDChapter -1 is one below the
  // accepted 0. Such values are replaced by the defaults, not clamped to the nearest limit:
  // SplitMB=99999 gives 740.
  WriteSettings("[main]\nOutputFormat=999\nSplitMode=7\nSplitNum=-3\nSplitSec=0\nSplitMB=99999\n"
                "Volume=17\nDVDChapter=-1\nDecodeEngine=3\nCPUUsage=abc\n"
                "OutputFolder=" + longFolder + "\nDiscLabel=" + std::string(300, 'L') + "\n"
                "[Phone]\nvideo_quality=-1\nvideo_size=500\n");
  Load();
  EXPECT_EQ(settings.OutputFormat, 999);  // kept: writing later stops at an unknown index
  EXPECT_EQ(settings.split.mode, 0);
  EXPECT_EQ(settings.split.clips, 4);
  EXPECT_EQ(settings.split.seconds, 600);
  EXPECT_EQ(settings.split.megabytes, 740);
  EXPECT_EQ(settings.Volume, 8);
  EXPECT_EQ(settings.DVDChapter, 2);
  EXPECT_EQ(settings.DecodeEngine, 0);
  EXPECT_EQ(settings.CPUUsage, 0);  // not a number reads as 0
  // Cut to the field, then given the '/' that every output folder ends in.
  EXPECT_EQ(settings.OutputFolder, longFolder.substr(0, 1023) + "/");
  // Too long a label is cut rather than dropped: 300 characters are stored and 255 remain.
  EXPECT_EQ(settings.DiscLabel, std::string(255, 'L'));
  // List indexes stay as stored; readers of the lists treat an index past the end as empty.
  EXPECT_EQ(table.ChoiceAt(0)->video_quality, -1);
  EXPECT_EQ(table.ChoiceAt(0)->video_size, 500);
}

TEST_F(SettingsTest, UnreadableSettingsFileGivesDefaultsAndIsNotReplaced) {
  // A folder under the settings file's name can be neither read nor written as a file, whatever
  // rights the test runs with. Loading still succeeds with defaults, while saving has to fail and
  // leave the folder there.
  ASSERT_TRUE(std::filesystem::create_directory(module.File(kSettingsFileName)));
  Load();
  EXPECT_EQ(settings.split.clips, 4);
  EXPECT_FALSE(SaveSettings(settings, table, module.File(kSettingsFileName)));
  EXPECT_TRUE(std::filesystem::is_directory(module.File(kSettingsFileName)));
}

TEST_F(SettingsTest, MissingDatabaseStopsBeforeTheSettings) {
  std::filesystem::remove(module.File(kDatabaseFileName));
  WriteSettings("[main]\nSplitNum=9\n");
  // Called directly because Load insists on success. The database is read first, so on this result
  // SplitNum=9 is never applied: clips stays 4 and the profile count stays 0.
  EXPECT_EQ(LoadSettings(where, kKey, settings, table), LoadSettingsResult::kDatabaseUnreadable);
  EXPECT_EQ(settings.split.clips, 4);
  EXPECT_EQ(settings.ProfileCount, 0);
}

TEST_F(SettingsTest, WriteIntSettingWritesDecimalText) {
  const std::string path = WriteSettings("[main]\nOutputFolder=/x/\n");
  // The key is absent, so it is added at the end of the section. The writer does no range check;
  // replacing values that cannot be used is left to loading.
  ASSERT_TRUE(WriteIntSetting("main", "SplitMB", -740, path));
  EXPECT_EQ(ReadWholeFile(path), "[main]\nOutputFolder=/x/\nSplitMB=-740\n");
}

TEST_F(SettingsTest, ShutdownCommandIsReadButNeverWritten) {
  Load();
  EXPECT_EQ(settings.ShutdownCommand, "");

  // The key is in lower case with blanks around the equals sign and after the value. Outer blanks
  // are trimmed on reading, while the one inside the command stays.
  const std::string path = WriteSettings("[main]\nshutdowncommand = /usr/bin/true now \n");
  AppSettings loaded;
  ASSERT_EQ(LoadSettings(where, kKey, loaded, table), LoadSettingsResult::kLoaded);
  EXPECT_EQ(loaded.ShutdownCommand, "/usr/bin/true now");

  // Makes memory and file differ, so a save that wrote this field would show up in the text. The
  // stored line must survive with its original spacing.
  loaded.ShutdownCommand = "changed in memory";
  ASSERT_TRUE(SaveSettings(loaded, table, path));
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("shutdowncommand = /usr/bin/true now \n"), std::string::npos) << text;
  EXPECT_EQ(text.find("changed in memory"), std::string::npos);
}

// Builds one set of window values whose numbers differ from the loaded defaults, so a test can
// tell a stored field from an untouched one. The split values have fractions to show that storing
// truncates: 7.9 becomes 7, where rounding would give 8.
WindowChoices SampleWindow() {
  WindowChoices window;
  window.outputFolder = "/out/";
  window.discLabel = "LABEL";
  window.split.mode = 2;
  window.split.clips = 7.9;
  window.split.seconds = 30.5;
  window.split.megabytes = 700.9;
  window.videoQuality = 1;
  window.videoSize = 2;
  window.tvType = 1;
  window.videoFrame = 3;
  window.videoAspect = 1;
  window.letterbox = 0;
  window.audioQuality = -1;
  return window;
}

TEST_F(SettingsTest, StoreWindowChoicesFollowsTheProfileKind) {
  Load();
  struct Case {
    int profile;
    int size, tvtype, frame;  // expected after storing
  } cases[] = {
      {0, 2, 0, 3},  // ordinary profile: frame rate, not TV type
      {1, 2, 1, 0},  // disc profile: TV type, not frame rate
      {2, 0, 1, 0},  // disc image profile: the size is left alone
  };
  // The same window is stored under each profile in turn, and OutputFormat picks the slot that
  // receives it. Slots do not affect one another, so an expected 0 means that field kept its
  // loaded default: for profile 1 the window's frame 3 is not taken over.
  for (const auto& c : cases) {
    settings.OutputFormat = c.profile;
    ASSERT_TRUE(StoreWindowChoices(SampleWindow(), settings, table));
    const ProfileChoice& choice = *table.ChoiceAt(c.profile);
    EXPECT_EQ(choice.video_size, c.size) << c.profile;
    EXPECT_EQ(choice.video_tvtype, c.tvtype) << c.profile;
    EXPECT_EQ(choice.video_frame, c.frame) << c.profile;
    EXPECT_EQ(choice.video_quality, 1);
    EXPECT_EQ(choice.video_aspect, 1);
    EXPECT_EQ(choice.video_letterbox, 0);
    EXPECT_EQ(choice.audio_quality, -1);
  }
  // The split values belong to `settings`, not to a profile, so they are checked once after the
  // loop.
  EXPECT_EQ(settings.split.clips, 7);
  EXPECT_EQ(settings.split.seconds, 30);
  EXPECT_EQ(settings.split.megabytes, 700);
  EXPECT_EQ(settings.split.mode, 2);
}

TEST_F(SettingsTest, NoProfileCurrentMeansNothingIsWritten) {
  Load();
  const std::string path = module.File(kSettingsFileName);
  // Covers no selection, the first index past the three profiles and one far beyond. In each case
  // the call fails before any settings file is created.
  for (int format : {-1, 3, 999}) {
    settings.OutputFormat = format;
    EXPECT_FALSE(SaveWindowChoices(SampleWindow(), settings, table, path)) << format;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(settings.OutputFolder, "/out/");  // the global fields still follow the window
    EXPECT_EQ(settings.DiscLabel, "LABEL");
  }
  // The same call with a valid index succeeds and creates the file, so the refusals above came
  // from the index alone.
  settings.OutputFormat = 0;
  EXPECT_TRUE(SaveWindowChoices(SampleWindow(), settings, table, path));
  EXPECT_EQ(platform::IniReadInt(path, "phone", "video_frame", -9), 3);
}

TEST_F(SettingsTest, SettingsFileTroubles) {
  const std::string path = module.File(kSettingsFileName);
  const std::string original = "[main]\nSplitNum=7\n";
  // One situation around the settings file: `prepare` sets it up before the load, `saved` is the
  // expected result of the save, and `check` looks at the files afterwards.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool saved;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"read-only file is left alone",
       [&] {
         WriteSettings(original);
         // On POSIX systems a file can be replaced by a rename whenever its folder is writable,
         // even if the file itself is read-only. The save therefore has to honour the file's own
         // permissions.
         std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
       },
       false,
       [&] { EXPECT_EQ(ReadWholeFile(path), original); }},
      {"a link is written through and stays a link",
       [&] {
         // The real file lies in the other folder, so the new text must reach the link's target,
         // not a new file beside the link.
         temp.Write("real.ini", original);
         std::filesystem::create_symlink(temp.File("real.ini"), path);
       },
       true,
       [&] {
         EXPECT_TRUE(std::filesystem::is_symlink(path));
         EXPECT_NE(ReadWholeFile(temp.File("real.ini")).find("SplitNum=4"), std::string::npos);
       }},
      {"a relative link is followed from its own folder",
       [&] {
         module.Write("real.ini", original);
         // A relative target is resolved from the folder holding the link, not from the working
         // directory. Following it wrongly would miss this real.ini.
         std::filesystem::create_symlink("real.ini", path);
       },
       true,
       [&] {
         EXPECT_TRUE(std::filesystem::is_symlink(path));
         EXPECT_NE(ReadWholeFile(module.File("real.ini")).find("SplitNum=4"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    // Removing a link deletes the link and not its target, so both possible targets are removed
    // separately. Removing a path that does not exist is no error.
    std::filesystem::remove(path);
    std::filesystem::remove(temp.File("real.ini"));
    std::filesystem::remove(module.File("real.ini"));
    c.prepare();
    Load();
    // The prepared file holds 7, so finding SplitNum=4 afterwards proves that the save reached it.
    settings.split.clips = 4;
    std::string whyNot;
    EXPECT_EQ(SaveSettings(settings, table, path, &whyNot), c.saved) << c.what;
    // The reason must be filled in exactly when the save fails and stay empty when it succeeds.
    EXPECT_EQ(whyNot.empty(), c.saved) << c.what << ": " << whyNot;
    c.check();
    // Runs after failed saves as well as good ones, so neither may leave a working file behind.
    for (const auto& entry : std::filesystem::directory_iterator(module.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".dll."), std::string::npos)
          << c.what << " left " << entry.path();
    }
  }
}

TEST_F(SettingsTest, StartUpRemovesOnlyStaleTemporaryFilesOfCutOffSaves) {
  // Deletion needs both a matching name and enough age. This file has a six-character ending and
  // is made an hour old, so it goes; the next has the same kind of name but is new, and the .bak
  // file is old but has a different ending.
  const std::string stale = module.Write(std::string(kSettingsFileName) + ".Ab3xYz", "half");
  const std::string fresh = module.Write(std::string(kSettingsFileName) + ".Qq1234", "saving");
  const std::string other = module.Write(std::string(kSettingsFileName) + ".bak", "mine");
  // last_write_time takes times of the file system's own clock, so the hour is subtracted from
  // that clock and not from system_clock.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(stale, old);
  std::filesystem::last_write_time(other, old);
  Load();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(fresh)) << "may belong to a save under way";
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(SettingsTest, OutputFolderIsMadeAbsoluteAndEndsInASlash) {
  // Ends in a slash already, as the expected values below append to it directly.
  const std::string home = platform::HomeFolder();
  struct Case {
    const char* stored;
    std::string loaded;
  };
  // A relative path and one starting with "~/" are both taken from the home folder, and a slash is
  // added only where none is present. An empty value stays empty, becoming neither "/" nor the
  // default folder.
  const Case cases[] = {
      {"/media/clips", "/media/clips/"},
      {"/media/clips/", "/media/clips/"},
      {"clips/out", home + "clips/out/"},
      {"~/Videos", home + "Videos/"},
      {"", ""},
  };
  for (const Case& c : cases) {
    WriteSettings(std::string("[main]\nOutputFolder=") + c.stored + "\n");
    // All cases load into the same object, so the last one also shows that an empty stored value
    // replaces the folder left by the case before.
    Load();
    EXPECT_EQ(settings.OutputFolder, c.loaded) << c.stored;
  }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// How a copy is cut is kept per copy profile; other profiles get no such key, and a value no
// list could show reads as the exact cut.
TEST_F(SettingsTest, CopyCutIsKeptForCopyProfilesOnly) {
  const std::string plain = temp.Write(
      "copy.ini", "[Phone]\nprofile_shortname=nokia-3gp\n"
                  "[Original]\nprofile_shortname=generic-original\n"
                  "[Original Two]\nprofile_shortname=generic-original\n");
  // Replaces the database made in SetUp, so the indexes change: Phone is still 0, but 1 and 2 are
  // now the two copy profiles.
  ASSERT_EQ(ScrambleFile(plain, kKey, module.File(kDatabaseFileName)), ScrambleResult::kDone);
  // The stored 5 is out of range and reads as 0 at index 2, while index 1 reaches the same 0 by
  // having no section at all.
  const std::string path = WriteSettings("[Original Two]\ncopy_cut=5\n");
  Load();
  EXPECT_EQ(table.ChoiceAt(1)->copy_cut, 0);
  EXPECT_EQ(table.ChoiceAt(2)->copy_cut, 0);
  table.ChoiceAt(1)->copy_cut = 1;
  ASSERT_TRUE(SaveSettings(settings, table, path));
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("custom_height=0\ncopy_cut=1\n"), std::string::npos) << text;
  const std::size_t phone = text.find("[Phone]");
  ASSERT_NE(phone, std::string::npos);
  // Cuts out the text from Phone's header up to the next profile's, so a copy_cut found there
  // would belong to Phone. The closing bracket in the search keeps it from matching "[Original
  // Two]", which was in the file beforehand.
  EXPECT_EQ(text.substr(phone, text.find("[Original]") - phone).find("copy_cut"),
            std::string::npos);

  AppSettings reloaded;
  ProfileTable reloadedTable;
  ASSERT_EQ(LoadSettings(where, kKey, reloaded, reloadedTable), LoadSettingsResult::kLoaded);
  // Two profiles with the same short name still keep separate values, since their sections go by
  // profile name.
  EXPECT_EQ(reloadedTable.ChoiceAt(1)->copy_cut, 1);
  EXPECT_EQ(reloadedTable.ChoiceAt(2)->copy_cut, 0);
}

}  // namespace
}  // namespace quillet
