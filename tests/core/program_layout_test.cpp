// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds its parts and keeps its settings, in a build folder, a portable
// copy, a read-only copy and an installed copy; and the default output folder.
#include "core/program_layout.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/app_settings.h"
#include "core/profile_database.h"
#include "platform/folders.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::TempFolder;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // An empty optional removes the variable, which is not the same as setting it to an empty
  // string. The old value is copied into old_ first, because setenv may invalidate the pointer
  // that getenv returned.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Nested scopes on one variable unwind in reverse order, so each puts back what it found.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProgramLayout, FindsItsPartsAndChoosesWhereSettingsLive) {
  TempFolder root;
  const std::string config = root.File("config/");
  struct Case {
    const char* name;
    const char* exeFolder;  // under root
    const char* database;   // where the profile database is, under root
    bool writable;
    bool installed;
    const char* tools;     // expected, under root
    const char* data;      // expected, under root
    bool userSettings;     // settings in config/quillet/, else beside the program
  };
  // The place of the database decides whether a copy is installed: found in share/quillet/ next to
  // the bin folder it is, found beside the program it is not, even if that folder is called bin.
  // An installed copy keeps its settings with the user even where its prefix is writable.
  const Case cases[] = {
      {"build folder", "build/bin/", "build/bin/", true, false, "build/bin/", "build/bin/",
       false},
      {"portable copy", "portable/", "portable/", true, false, "portable/", "portable/", false},
      {"read-only copy", "shared/", "shared/", false, false, "shared/", "shared/", true},
      {"installed", "usr/bin/", "usr/share/quillet/", false, true, "usr/lib/quillet/",
       "usr/share/quillet/", true},
      {"installed in a writable prefix", "home/bin/", "home/share/quillet/", true, true,
       "home/lib/quillet/", "home/share/quillet/", true},
      {"copy in a bin folder with its own data", "opt/bin/", "opt/bin/", true, false,
       "opt/bin/", "opt/bin/", false},
  };
  for (const Case& c : cases) {
    const std::string exe = root.File(c.exeFolder);
    std::filesystem::create_directories(exe);
    std::filesystem::create_directories(root.File(c.database));
    // The content does not matter here, only that a file of this name exists.
    root.Write(std::string(c.database) + kDatabaseFileName, "x");
    if (!c.writable) ::chmod(exe.c_str(), 0555);
    const ProgramLayout layout = ResolveProgramLayout(exe, config);
    // Write permission comes back before the checks and before the early continue, so the folder
    // can be filled and removed again whatever happens next.
    if (!c.writable) ::chmod(exe.c_str(), 0755);
    // A privileged user may write anywhere; the read-only case then reads as portable.
    if (!c.writable && ::geteuid() == 0 && !c.installed) continue;
    EXPECT_EQ(layout.installed, c.installed) << c.name;
    EXPECT_EQ(layout.programFolder, exe) << c.name;
    EXPECT_EQ(layout.toolFolder, root.File(c.tools)) << c.name;
    EXPECT_EQ(layout.dataFolder, root.File(c.data)) << c.name;
    // For example, the read-only copy in shared/ gets config/quillet/, while the one in portable/
    // keeps its settings in portable/.
    EXPECT_EQ(layout.settingsFolder, c.userSettings ? config + "quillet/" : exe) << c.name;
  }
}

TEST(ProgramLayout, MakesAPrivateSettingsFolderAndReadsAFileBesideTheProgramFirst) {
  TempFolder root;
  ProgramLayout layout;
  layout.programFolder = root.File("bin/");
  // Neither config/ nor deeper/ exists yet, so the parents have to be made as well.
  layout.settingsFolder = root.File("config/deeper/quillet/");
  ASSERT_TRUE(PrepareSettingsFolder(layout));
  struct stat info {};
  ASSERT_EQ(::stat(layout.settingsFolder.c_str(), &info), 0);
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(PrepareSettingsFolder(layout));  // already there

  // A file in its way: the folder cannot be made.
  root.Write("blocked", "");
  layout.settingsFolder = root.File("blocked/quillet/");
  EXPECT_FALSE(PrepareSettingsFolder(layout));

  const SettingsLocation where{root.File("data/"), root.path(), root.File("user/")};
  std::filesystem::create_directories(root.File("data"));
  std::filesystem::create_directories(root.File("user"));
  // Settings are written to the user's folder even while no file exists there; only the path for
  // reading can differ.
  EXPECT_EQ(where.SettingsPath(), root.File("user/savedata.dll"));
  struct Case {
    bool beside, own;
    const char* read;
  };
  const Case cases[] = {
      {false, false, "user/savedata.dll"},
      {true, false, "data/savedata.dll"},  // the starting point until the user's exists
      {true, true, "user/savedata.dll"},
      {false, true, "user/savedata.dll"},
  };
  for (const Case& c : cases) {
    // Both files go first, so that a row does not see what the row before it wrote. With neither
    // present, the path for reading is the user's own, though nothing is there yet.
    std::filesystem::remove(root.File("data/savedata.dll"));
    std::filesystem::remove(root.File("user/savedata.dll"));
    if (c.beside) root.Write("data/savedata.dll", "[main]\n");
    if (c.own) root.Write("user/savedata.dll", "[main]\n");
    EXPECT_EQ(where.SettingsReadPath(), root.File(c.read)) << c.beside << c.own;
  }
  // Without a settings folder of its own the file beside the program is the settings file.
  const SettingsLocation portable{root.File("data/"), root.path(), {}};
  EXPECT_EQ(portable.SettingsReadPath(), root.File("data/savedata.dll"));
}

TEST(ProgramLayout, SettingsBesideTheProgramAreTheStartingPointOfTheUsersOwn) {
  TempFolder root;
  root.Write("plain.ini", "[Phone]\nprofile_shortname=nokia-3gp\n");
  // The database must be scrambled with the same key that LoadSettings gets below, or no profile
  // would be found.
  ASSERT_EQ(ScrambleFile(root.File("plain.ini"), "k3y-abc", root.File(kDatabaseFileName)),
            ScrambleResult::kDone);
  root.Write(kSettingsFileName, "[main]\nSplitNum=17\nDiscLabel=Seeded\n");
  // The user's folder exists but is empty, which sends the reading to the file beside the program.
  std::filesystem::create_directories(root.File("user"));
  const SettingsLocation where{root.path(), root.path(), root.File("user/")};
  AppSettings settings;
  ProfileTable table;
  ASSERT_EQ(LoadSettings(where, "k3y-abc", settings, table), LoadSettingsResult::kLoaded);
  // The value 17 stands only in the file beside the program, so it shows which file was read.
  EXPECT_EQ(settings.split.clips, 17);
  EXPECT_EQ(settings.DiscLabel, "Seeded");
  // From here on the user's folder has a file of its own, which SettingsReadPath prefers.
  ASSERT_TRUE(SaveSettings(settings, table, where.SettingsPath()));
  EXPECT_TRUE(std::filesystem::exists(root.File("user/savedata.dll")));
  // The file beside the program is only read.
  EXPECT_EQ(testing::ReadWholeFile(root.File(kSettingsFileName)),
            "[main]\nSplitNum=17\nDiscLabel=Seeded\n");
}

TEST(DefaultOutputFolder, IsTheUsersVideosFolderOrTheHomeFallback) {
  TempFolder root;
  // HOME ends in a slash here, so "$HOME/Videos" must still come out with a single slash between
  // the parts. The test does not create the folder, so the answer comes from the text alone.
  const std::string home = root.File("home/");
  ScopedEnv homeEnv("HOME", home);
  ScopedEnv configEnv("XDG_CONFIG_HOME", root.File("config"));
  std::filesystem::create_directories(root.File("config"));
  struct Case {
    const char* dirs;  // user-dirs.dirs; nullptr: no file
    std::string expected;
  };
  // A videos folder equal to the home folder counts as none, with or without a slash at its end. A
  // relative path is ignored, blanks before the name are allowed, and of two entries the last one
  // wins.
  const Case cases[] = {
      {nullptr, home + "OutputFolder/"},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", home + "Videos/Quillet/"},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_VIDEOS_DIR=\"$HOME/Filme\"\n",
       home + "Filme/Quillet/"},
      {"XDG_VIDEOS_DIR=\"/srv/media/video\"\n", "/srv/media/video/Quillet/"},
      {"XDG_VIDEOS_DIR=\"$HOME/\"\n", home + "OutputFolder/"},  // disabled by the desktop
      {"XDG_VIDEOS_DIR=\"$HOME\"\n", home + "OutputFolder/"},
      {"XDG_VIDEOS_DIR=\"relative/videos\"\n", home + "OutputFolder/"},
      {"XDG_VIDEOS_DIR=\"$HOME/A\"\nXDG_VIDEOS_DIR=\"$HOME/B\"\n", home + "B/Quillet/"},
  };
  for (const Case& c : cases) {
    // Removed on each round, so the row without a file really finds none.
    std::filesystem::remove(root.File("config/user-dirs.dirs"));
    if (c.dirs != nullptr) root.Write("config/user-dirs.dirs", c.dirs);
    EXPECT_EQ(DefaultOutputFolder(), c.expected) << (c.dirs ? c.dirs : "(no file)");
    // A fresh AppSettings must follow the file of this round, so the default may not be worked out
    // once and kept.
    EXPECT_EQ(AppSettings{}.OutputFolder, c.expected);
  }
  {
    // A relative path in this variable is ignored and the .config folder in the home is used. When
    // the scope ends the absolute path is back, which the last check sees.
    ScopedEnv relative("XDG_CONFIG_HOME", "not/absolute");
    EXPECT_EQ(platform::UserConfigFolder(), home + ".config/");
  }
  EXPECT_EQ(platform::UserConfigFolder(), root.File("config/"));
}

}  // namespace
}  // namespace quillet
