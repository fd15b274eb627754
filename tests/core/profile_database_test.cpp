// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/profile_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

// Covers the way of a profile database from scrambled file to loaded table. ScrambleFile is tried
// alone first, then ListSectionNames, then DecodeProfileDatabase, which needs both a database in
// the program's folder and a temporary folder for its plain copy. Scrambling is an XOR with a
// repeating key, so the same call that makes a test database also reads it back. The decoding
// tests check the loaded profiles and also what remains on disk afterwards.
constexpr char kKey[] = "AbCdEfG";

// The cycle is the seven key characters followed by the first one again. Byte 7 therefore gets "A"
// as the eighth of the cycle, and byte 8 gets "A" as the start of the next, which is why the nine
// bytes end in "GAA".
TEST(ScrambleFileTest, UsesTheEightByteCycleOfASevenCharacterKey) {
  TempFolder folder;
  const std::string plain(9, '\0');  // XOR with zero bytes shows the key characters used
  const std::string in = folder.Write("in", plain);
  ASSERT_EQ(ScrambleFile(in, kKey, folder.File("out")), ScrambleResult::kDone);
  EXPECT_EQ(ReadWholeFile(folder.File("out")), "AbCdEfGAA");

  // Seventeen bytes are two full cycles and one byte more, so the doubled "A" must show up a
  // second time at bytes 15 and 16.
  const std::string longer = folder.Write("in17", std::string(17, '\0'));
  ASSERT_EQ(ScrambleFile(longer, kKey, folder.File("out17")), ScrambleResult::kDone);
  EXPECT_EQ(ReadWholeFile(folder.File("out17")), "AbCdEfGAAbCdEfGAA");
}

TEST(ScrambleFileTest, IsItsOwnInverseAndKeepsTheLength) {
  TempFolder folder;
  std::string plain;
  // The product repeats every 256 bytes and the shifted term adds one more on each such pass, so
  // neighbouring stretches differ and a block lost or written twice would show.
  for (int i = 0; i < 200000; ++i) plain += static_cast<char>(i * 7 + (i >> 8));  // > one block
  const std::string in = folder.Write("plain", plain);
  ASSERT_EQ(ScrambleFile(in, kKey, folder.File("scrambled")), ScrambleResult::kDone);
  const std::string scrambled = ReadWholeFile(folder.File("scrambled"));
  EXPECT_EQ(scrambled.size(), plain.size());
  // Without this a plain copy of the file would pass the round trip too.
  EXPECT_NE(scrambled, plain);
  ASSERT_EQ(ScrambleFile(folder.File("scrambled"), kKey, folder.File("back")),
            ScrambleResult::kDone);
  EXPECT_EQ(ReadWholeFile(folder.File("back")), plain);

  const std::string empty = folder.Write("empty", "");
  ASSERT_EQ(ScrambleFile(empty, kKey, folder.File("empty.out")), ScrambleResult::kDone);
  EXPECT_EQ(ReadWholeFile(folder.File("empty.out")), "");
}

TEST(ScrambleFileTest, ReportsFilesItCannotOpen) {
  TempFolder folder;
  const std::string in = folder.Write("in", "x");
  // The input has to fail before the output is created, or a mistyped name would leave an empty
  // out-file behind.
  EXPECT_EQ(ScrambleFile(folder.File("missing"), kKey, folder.File("out")),
            ScrambleResult::kCannotOpenInput);
  EXPECT_FALSE(std::filesystem::exists(folder.File("out")));
  EXPECT_EQ(ScrambleFile(folder.path(), kKey, folder.File("out")),
            ScrambleResult::kCannotOpenInput);  // a folder is no database
  EXPECT_EQ(ScrambleFile(in, kKey, folder.File("no/such/folder")),
            ScrambleResult::kCannotOpenOutput);
  EXPECT_STREQ(ScrambleFailureText(ScrambleResult::kCannotOpenInput), "cannot open in-file.\n");
  EXPECT_STREQ(ScrambleFailureText(ScrambleResult::kCannotOpenOutput),
               "cannot open or create out-file.\n");
}

TEST(ScrambleFileTest, NeverWritesThroughALinkPlantedAtTheOutput) {
  TempFolder folder;
  const std::string in = folder.Write("in", "profile text");
  const std::string victim = folder.Write("victim", "precious");
  ASSERT_EQ(::symlink(victim.c_str(), folder.File("out").c_str()), 0);
  // Following the link would overwrite the victim with scrambled text. An ordinary file at the
  // output is no obstacle: the decoding tests install one database over another.
  EXPECT_EQ(ScrambleFile(in, kKey, folder.File("out")), ScrambleResult::kCannotOpenOutput);
  EXPECT_EQ(ReadWholeFile(victim), "precious");
}

TEST(ListSectionNamesTest, ListsNamesInFileOrderAndReplacesTheList) {
  TempFolder folder;
  const std::string path = folder.Write("db.ini", "[Zeta]\na=1\n[alpha]\n\n[Mid Name]\nb=2\n");
  std::vector<std::string> names{"stale"};
  // The count is 3 and not 4 because the old entry is dropped before the names are added.
  EXPECT_EQ(ListSectionNames(names, path), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "alpha", "Mid Name"}));
  // A key outside any section yields no name, and the three names of the call before must be gone.
  EXPECT_EQ(ListSectionNames(names, folder.Write("none.ini", "a=1\n")), 0);
  EXPECT_TRUE(names.empty());
}

// Uses one folder as the program's own and another for temporary files, so a test can tell the
// installed database from the plain copy. Entry i of the names belongs to profile i of the table.
class DecodeProfileDatabaseTest : public ::testing::Test {
 protected:
  // Leaves its source, plain.ini, in the temporary folder, which tests that list that folder must
  // allow for. It uses EXPECT because the fatal ASSERT macros only work in functions that return
  // void.
  std::string InstallDatabase(const std::string& plain) {
    const std::string source = temp.Write("plain.ini", plain);
    EXPECT_EQ(ScrambleFile(source, kKey, module.File(kDatabaseFileName)), ScrambleResult::kDone);
    return module.File(kDatabaseFileName);
  }
  std::string PlainCopy() const { return temp.File(kPlainCopyFileName); }

  TempFolder module;
  TempFolder temp;
  std::vector<std::string> names;
  ProfileTable table;
};

TEST_F(DecodeProfileDatabaseTest, LoadsEveryProfileAndDeletesThePlainCopy) {
  InstallDatabase("[First]\nprofile_shortname=generic-a\n[Second]\nfile_extname=.mp4\n");
  temp.Write(kPlainCopyFileName, "left over by an earlier run");
  const auto decoded = DecodeProfileDatabase(module.path(), temp.path(), kKey, names, table);
  EXPECT_EQ(decoded.result, ScrambleResult::kDone);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
  // Stops the test here if the second profile was not loaded, since the lines below read through
  // the pointer.
  ASSERT_NE(table.ProfileAt(1), nullptr);
  EXPECT_STREQ(table.ProfileAt(0)->profile_shortname, "generic-a");
  EXPECT_STREQ(table.ProfileAt(1)->file_extname, ".mp4");
  // Its own copy is gone with the folder it was made in; a file of the name that it did not
  // make is not its to remove.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    left.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order, so the names are sorted, and the expected list must
  // stand in sorted order too.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{kPlainCopyFileName, "plain.ini"}));
}

// Two threads play the two programs. Each has its own names and table, so they meet only in the
// folders. With one fixed path for the plain copy, one could delete or rewrite it while the other
// reads.
TEST_F(DecodeProfileDatabaseTest, TwoProgramsDecodingAtOnceEachGetEveryProfile) {
  InstallDatabase("[First]\nprofile_shortname=generic-a\n[Second]\nfile_extname=.mp4\n");
  // Both threads count into it, hence the atomic; it is compared only after the join.
  std::atomic<int> short_{0};
  auto decodeMany = [&] {
    for (int i = 0; i < 40; ++i) {
      std::vector<std::string> own;
      ProfileTable ownTable;
      DecodeProfileDatabase(module.path(), temp.path(), kKey, own, ownTable);
      if (own.size() != 2u) ++short_;
    }
  };
  std::thread other(decodeMany);
  decodeMany();
  other.join();
  EXPECT_EQ(short_.load(), 0);
}

TEST_F(DecodeProfileDatabaseTest, WrongKeyOrEmptyDatabaseGivesNoProfiles) {
  // The first round reads a good database with the wrong key, the second an empty one with the
  // right key. InstallDatabase scrambles with kKey in both.
  for (const std::string& key : {std::string("wrongky"), std::string(kKey)}) {
    InstallDatabase(key == kKey ? "" : "[First]\nprofile_shortname=x\n");
    names = {"stale"};
    const auto decoded = DecodeProfileDatabase(module.path(), temp.path(), key, names, table);
    // XOR cannot tell a wrong key, so the result is still kDone. The leading "[" (0x5B) comes out
    // as 0x5B ^ 0x41 ^ 0x77 = 0x6D, the letter "m", and no section is found.
    EXPECT_EQ(decoded.result, ScrambleResult::kDone);
    EXPECT_TRUE(names.empty()) << key;
    EXPECT_EQ(table.ProfileAt(0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(PlainCopy()));
  }
}

TEST_F(DecodeProfileDatabaseTest, DamagedDatabaseLoadsWithoutHarm) {
  // Random bytes with many '[' and newlines make junk sections of every shape.
  std::string junk;
  // A fixed start value gives the same junk on every run, so a failure can be repeated. The
  // arithmetic is unsigned because it overflows, which is defined only for unsigned types.
  unsigned state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    const char pick = static_cast<char>(state >> 16);
    junk += (i % 7 == 0) ? '\n' : (i % 11 == 0) ? '[' : pick;
  }
  const std::string path = temp.Write("junk", junk);
  ASSERT_EQ(ScrambleFile(path, kKey, module.File(kDatabaseFileName)), ScrambleResult::kDone);
  const auto decoded = DecodeProfileDatabase(module.path(), temp.path(), kKey, names, table);
  EXPECT_EQ(decoded.result, ScrambleResult::kDone);
  EXPECT_LE(names.size(), static_cast<std::size_t>(kMaxProfiles));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_LE(std::strlen(table.ProfileAt(static_cast<int>(i))->name), 255u);
  }
  EXPECT_FALSE(std::filesystem::exists(PlainCopy()));
}

TEST_F(DecodeProfileDatabaseTest, IgnoresSectionsPastTheTableSize) {
  std::string plain;
  // With a table of 64 this writes P0 to P69. P63 is the last one kept and P64 to P69 are dropped,
  // so the literal "P63" below must change along with kMaxProfiles.
  for (int i = 0; i < kMaxProfiles + 6; ++i) plain += "[P" + std::to_string(i) + "]\n";
  InstallDatabase(plain);
  DecodeProfileDatabase(module.path(), temp.path(), kKey, names, table);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kMaxProfiles));
  EXPECT_EQ(names.back(), "P63");
  EXPECT_STREQ(table.ProfileAt(kMaxProfiles - 1)->name, "P63");
}

TEST_F(DecodeProfileDatabaseTest, MissingDatabaseLeavesNothingBehind) {
  names = {"stale"};
  const auto decoded = DecodeProfileDatabase(module.path(), temp.path(), kKey, names, table);
  // A failed decode still empties the caller's names, so stale ones cannot be taken for loaded
  // profiles, and it returns the path it tried.
  EXPECT_EQ(decoded.result, ScrambleResult::kCannotOpenInput);
  EXPECT_EQ(decoded.databasePath, module.File(kDatabaseFileName));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(std::filesystem::exists(PlainCopy()));
}

}  // namespace
}  // namespace quillet
