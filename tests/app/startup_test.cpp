// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/app_names.h"
#include "core/database_key.h"
#include "core/profile_database.h"
#include "profile_text.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::TempFolder;

// Runs the program's start-up against temporary folders and checks its exit status, both output
// streams and the state it loads. Each test puts a scrambled profile database, settings or neither
// into the module folder; the other folder takes the temporary files. Run loads the names before
// the start-up, as the shared memory name depends on them. The failure cases expect status 1, a
// message that tells the cause and, for a damaged database, no plain copy left behind.
class StartupTest : public ::testing::Test {
 protected:
  int Run() {
    LoadAppNames(module.path());
    return RunStartup({module.path(), temp.path(), {}}, out, err);
  }

  TempFolder module;
  TempFolder temp;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(StartupTest, LoadsNamesProfilesAndSettings) {
  module.Write("app.ini", "[main]\nAppName=Test Splitter\n");
  const std::string plain = temp.Write(
      "plain", testing::ProfileSection("One", "generic-a") + testing::ProfileSection("Two", "b"));
  // The database is made from readable text with the program's own key, so start-up has to undo
  // the scrambling to find the two profiles.
  ASSERT_EQ(ScrambleFile(plain, kDatabaseKey, module.File(kDatabaseFileName)),
            ScrambleResult::kDone);
  module.Write(kSettingsFileName, "[main]\nSplitMode=1\n[two]\nshowprofile=0\n");

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SharedMemoryName(), "Test_Splitter");
  EXPECT_EQ(TheAppSettings().ProfileCount, 2);
  EXPECT_EQ(TheAppSettings().split.mode, 1);
  // Index 1 is the second profile, "Two". The settings section is written [two], so the match
  // ignores letter case.
  EXPECT_EQ(TheProfileTable().ChoiceAt(1)->showprofile, 0);
  EXPECT_NE(out.str().find("2 output format profiles"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
  // The readable copy of the database must be gone after a successful start too.
  EXPECT_FALSE(std::filesystem::exists(temp.File(kPlainCopyFileName)));
}

TEST_F(StartupTest, MissingDatabaseEndsWithAClearMessage) {
  module.Write(kSettingsFileName, "[main]\nSplitMode=1\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(out.str(), "cannot open in-file.\n");
  EXPECT_NE(err.str().find("cannot read the profile database " + module.File(kDatabaseFileName)),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("No such file or directory"), std::string::npos) << err.str();
}

TEST_F(StartupTest, UnwritableTemporaryFolderEndsWithAClearMessage) {
  const std::string plain = temp.Write("plain", "[One]\n");
  ASSERT_EQ(ScrambleFile(plain, kDatabaseKey, module.File(kDatabaseFileName)),
            ScrambleResult::kDone);
  // The database is sound here; only the temporary path, a folder never created, can make this
  // fail.
  EXPECT_EQ(RunStartup({module.path(), temp.File("no-such-folder/"), {}}, out, err), 1);
  EXPECT_EQ(out.str(), "cannot open or create out-file.\n");
  EXPECT_NE(err.str().find("cannot write the temporary file"), std::string::npos) << err.str();
}

TEST_F(StartupTest, DamagedDatabaseIsRefusedWithWhatAndWhere) {
  const std::string sound =
      testing::ProfileSection("One", "generic-a") + testing::ProfileSection("Two", "generic-b");
  std::string flipped = sound;
  // The bytes change before scrambling, so the database unscrambles as usual and the damage is met
  // when the text is read, which is why a line number is expected.
  flipped[40] ^= 0x5A;
  flipped[41] ^= 0x21;
  struct Case {
    const char* what;
    std::string plain;  // empty: the database is a folder, which cannot be read
    const char* reason;
  };
  const Case cases[] = {
      {"unreadable", "", "Is a directory"},
      {"truncated", sound.substr(0, sound.size() / 2 + 30), "cut short"},
      {"bytes flipped", flipped, "line 3"},
  };
  for (const Case& c : cases) {
    // A new module folder for each case keeps the previous database out of the way, while the
    // temporary folder is shared.
    TempFolder folder;
    LoadAppNames(folder.path());
    if (c.plain.empty()) {
      // A folder under the database's name exists but cannot be read as a file, which gives a
      // different reason from a missing one.
      std::filesystem::create_directory(folder.File(kDatabaseFileName));
    } else {
      ASSERT_EQ(ScrambleFile(temp.Write("plain", c.plain), kDatabaseKey,
                             folder.File(kDatabaseFileName)),
                ScrambleResult::kDone);
    }
    std::string problem;
    // The stream is shared by all the cases; without this an earlier reason could satisfy a later
    // check.
    err.str("");
    EXPECT_EQ(RunStartup({folder.path(), temp.path(), {}}, out, err, &problem), 1) << c.what;
    // The caller's problem text must name the full path, so the user knows which file to replace.
    EXPECT_NE(problem.find(folder.File(kDatabaseFileName)), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(temp.File(kPlainCopyFileName)));
  }
}

}  // namespace
}  // namespace quillet
