// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini_document.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "temp_folder.h"

namespace quillet::platform {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

// Checks how INI text is parsed, looked up, edited and saved, first in memory and then on files in
// temporary folders. The in-memory tests parse a text and read values back by section and key, or
// compare the whole text after a write, so that a change to an untouched line shows. The file
// tests use the one-shot helpers or load, change and save a document, then look at what is left on
// disk. This sample is shared by several tests whose expectations depend on its odd blanks, quotes
// and spellings, so an edit here means editing those too.
constexpr char kSample[] =
    "; written by hand\n"
    "[Main]\n"
    "Folder = \"/home/a b/\" \n"
    "Quoted='x'\n"
    "Inner=say \"hi\" now\n"
    "Half=\"open\n"
    "Count= -12abc\n"
    "Plus=+7\n"
    "Word=abc\n"
    "Empty=\n"
    "  Spaced Key  =  v  \n"
    "NoEquals\n"
    ";Hidden=1\n"
    "\n"
    "[second]\n"
    "folder=two\n";

TEST(IniDocumentTest, ReadsTextsTheWayTheDataFilesExpect) {
  IniDocument ini;
  ini.Parse(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"main", "folder", "/home/a b/"},  // blanks trimmed outside the quotes, kept inside
      {"MAIN", "FOLDER", "/home/a b/"},  // names ignore case
      {"Main", "Quoted", "x"},
      {"Main", "Inner", "say \"hi\" now"},  // only an enclosing pair goes
      {"Main", "Half", "\"open"},
      {"Main", "Empty", ""},
      {"Main", "Spaced Key", "v"},
      {" main ", " spaced key ", "v"},
      {"Main", "NoEquals", "<default>"},
      {"Main", "Hidden", "<default>"},  // comment lines are no keys
      {"Main", "folderx", "<default>"},
      {"Second", "Folder", "two"},  // the same key in another section
      {"third", "folder", "<default>"},
  };
  // The default is a text that the sample does not contain, which tells a missing key from an
  // empty one: Empty gives "" while NoEquals gives "<default>".
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadText(c.section, c.key, "<default>", 1024), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST(IniDocumentTest, CutsValuesAndDefaultsToTheBuffer) {
  IniDocument ini;
  ini.Parse("[s]\nk=abcdef\n");
  // The size is one more than the characters it lets through, as for a C buffer with its ending
  // zero: 4 gives the three of "abc", and 7 just fits all six.
  EXPECT_EQ(ini.ReadText("s", "k", "", 4), "abc");
  EXPECT_EQ(ini.ReadText("s", "k", "", 7), "abcdef");
  // A default is cut by the same rule as a stored value, so 3 leaves "12".
  EXPECT_EQ(ini.ReadText("s", "missing", "123456", 3), "12");
  // Room for one leaves no characters, and room for none must give the same instead of a length of
  // minus one.
  EXPECT_EQ(ini.ReadText("s", "k", "", 1), "");
  EXPECT_EQ(ini.ReadText("s", "k", "", 0), "");
}

TEST(IniDocumentTest, ReadsIntegersFromTheirLeadingDigits) {
  IniDocument ini;
  ini.Parse(kSample);
  // The stored text is " -12abc": the blank is skipped, the sign is taken and reading stops at the
  // first letter.
  EXPECT_EQ(ini.ReadInt("main", "count", 5), -12);
  EXPECT_EQ(ini.ReadInt("main", "plus", 5), 7);
  EXPECT_EQ(ini.ReadInt("main", "word", 5), 0);   // not a number
  EXPECT_EQ(ini.ReadInt("main", "empty", 5), 0);  // present but empty
  EXPECT_EQ(ini.ReadInt("main", "missing", 5), 5);
  ini.Parse("[n]\nbig=99999999999\nsmall=-99999999999\nq=\"42\"\n");
  // Numbers beyond 32 bits stop at the nearest limit and do not wrap round.
  EXPECT_EQ(ini.ReadInt("n", "big", 0), 2147483647);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(ini.ReadInt("n", "small", 0), -2147483647 - 1);
  EXPECT_EQ(ini.ReadInt("n", "q", 0), 42);
}

TEST(IniDocumentTest, ListsSectionsInFileOrder) {
  IniDocument ini;
  // A key before the first section adds no name, blanks inside the brackets and the carriage
  // return are dropped, "[c" counts without its closing bracket, and repeated or empty names stay
  // in the list.
  ini.Parse("x=1\n[ B ]\n[a]\r\n[c\n[B]\n[]\n");
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"B", "a", "c", "B", ""}));
  // The first of two sections with one name is the one that is read.
  ini.Parse("[s]\nk=1\n[S]\nk=2\n");
  // Names ignore case, so [S] repeats [s] and its k=2 is never reached.
  EXPECT_EQ(ini.ReadInt("s", "k", 0), 1);
}

TEST(IniDocumentTest, WritesChangeOnlyTheirOwnLine) {
  IniDocument ini;
  ini.Parse(kSample);
  // Everything after the equals sign is replaced, so the blank and the "abc" of " -12abc" go as
  // well.
  ini.WriteText("MAIN", "count", "3");          // replaced in place, spelling kept
  // The section's end is taken after its last line that is not blank. The comment line ";Hidden=1"
  // counts as such a line, so the new key lands below it.
  ini.WriteText("main", "NewKey", "new value");  // appended before the blank line
  ini.WriteText("Third", "k", "v");              // new section at the end
  const std::string expected =
      "; written by hand\n"
      "[Main]\n"
      "Folder = \"/home/a b/\" \n"
      "Quoted='x'\n"
      "Inner=say \"hi\" now\n"
      "Half=\"open\n"
      "Count=3\n"
      "Plus=+7\n"
      "Word=abc\n"
      "Empty=\n"
      "  Spaced Key  =  v  \n"
      "NoEquals\n"
      ";Hidden=1\n"
      "NewKey=new value\n"
      "\n"
      "[second]\n"
      "folder=two\n"
      "[Third]\n"
      "k=v\n";
  EXPECT_EQ(ini.Text(), expected);
  EXPECT_EQ(ini.ReadText("main", "newkey", "", 64), "new value");
}

TEST(IniDocumentTest, KeepsWindowsLineEndings) {
  IniDocument ini;
  ini.Parse("[s]\r\nk=1\r\n");
  EXPECT_EQ(ini.ReadInt("s", "k", 0), 1);
  // The added line has to take over the document's carriage return, or the file would end up with
  // mixed line endings.
  ini.WriteText("s", "j", "2");
  EXPECT_EQ(ini.Text(), "[s]\r\nk=1\r\nj=2\r\n");
}

TEST(IniFileTest, OneShotHelpersCreateAndUpdateTheFile) {
  TempFolder folder;
  const std::string path = folder.File("settings.ini");
  // With no file at the path the readers give their defaults and the section list is empty.
  EXPECT_EQ(IniReadText(path, "main", "k", "none", 16), "none");
  EXPECT_EQ(IniReadInt(path, "main", "k", -1), -1);
  EXPECT_TRUE(IniSectionNames(path).empty());

  ASSERT_TRUE(IniWriteText(path, "main", "k", "-40"));
  ASSERT_TRUE(IniWriteText(path, "other", "x", "y"));
  // The names match the existing ones despite their case, so the value changes and the first
  // spelling stays in the file.
  ASSERT_TRUE(IniWriteText(path, "Main", "K", "41"));
  EXPECT_EQ(ReadWholeFile(path), "[main]\nk=41\n[other]\nx=y\n");
  EXPECT_EQ(IniReadInt(path, "MAIN", "k", 0), 41);
  EXPECT_EQ(IniSectionNames(path), (std::vector<std::string>{"main", "other"}));
}

TEST(IniFileTest, SaveKeepsTheFileModeAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder.Write("s.ini", "[a]\nk=1\n");
  // Set with chmod because the umask does not touch it, so the later comparison has a known mode
  // to find again.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(IniWriteText(path, "a", "k", "2"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Only s.ini may be left; a forgotten temporary file would make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IniFileTest, WriteRefusesAFileThatCannotBeRead) {
  TempFolder folder;
  // A folder in place of the file cannot be read as text; it must not be replaced.
  const std::string path = folder.File("dir.ini");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_FALSE(IniWriteText(path, "a", "k", "1"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(IniFileTest, InterruptedSaveLeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string original = "[main]\nkeep=this\n";
  const std::string path = folder.Write("s.ini", original);

  // A child process runs out of room part-way through writing the new file (the file size
  // limit stands in for a full disk); the old file must survive untouched.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignored, the signal no longer kills the child at the limit: the write fails with an error
    // instead, and the save gets the chance to report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is 64 bytes, soft and hard. The old file has 17 bytes and stays below it, while
    // the new text exceeds 4096 and cannot fit.
    struct rlimit limit {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    IniDocument ini;
    ini.LoadFile(path);
    // After this the child leaves through _exit, which skips destructors, so it does not run that
    // of the TempFolder the parent still uses.
    ini.WriteText("main", "big", std::string(4096, 'x'));
    ::_exit(ini.SaveAtomically(path) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit, so a child ended by a signal fails
  // here first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the save should report its failure";
  EXPECT_EQ(ReadWholeFile(path), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IniFileTest, LoadTellsMissingFromUnreadable) {
  TempFolder folder;
  IniDocument ini;
  EXPECT_EQ(ini.LoadFile(folder.File("none.ini")), IniDocument::LoadResult::kMissing);
  // A folder exists but holds no text to read. The difference matters to writers: a missing file
  // is created, an unreadable one is left alone.
  EXPECT_EQ(ini.LoadFile(folder.path()), IniDocument::LoadResult::kUnreadable);
  EXPECT_EQ(ini.LoadFile(folder.Write("ok.ini", "[x]\n")), IniDocument::LoadResult::kLoaded);
  EXPECT_EQ(ini.SectionNames(), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace quillet::platform
