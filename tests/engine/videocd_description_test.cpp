// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/videocd_description.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_folder.h"

// Fills a VideoCdDescription, has WriteDescription put it into a file and checks the text read
// back, whole or line by line through Lines. WriteDescription returns 0 on success and -1 for a
// disc kind or a path it cannot use. The helpers EscapePath and IndentedLine are also tested
// directly. The last tests feed such a file to vcdxbuild with a clip made by ffmpeg, and are
// skipped where either program is not on the PATH.
extern char** environ;

namespace quillet {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;

// Ends up in application-id, and the maker below in publisher-id.
constexpr const char* kProduct = "Quillet";
constexpr const char* kMaker = "Quillet Software";

// Any failure of stat counts as absent, not just a missing file.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Splits a CR LF document into its lines; a text after the last CR LF becomes a line too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Skips both bytes of the line end: in a CR LF b the first pass finds end 1 and goes on at 3.
  // Two line ends in a row give an empty line.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // After a closing CR LF start equals the size, so a complete document gets no extra empty line
  // at its end.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TEST(VideoCdDescriptionTest, WritesTheWholeDocumentForOneVcdClip) {
  TempFolder temp;
  VideoCdDescription description;
  description.DiscKind = 3;
  description.volumeLabel = "MyDisc";
  description.sequenceFiles = {"/videos/Tom & Jerry/clip_001.mpg"};
  const std::string path = temp.File("vcd.xml");

  ASSERT_EQ(description.WriteDescription(path, kProduct, kMaker), 0);

  // Spelled out in full, so a change in order, indentation or line ends shows here. The ampersand
  // of the path appears as a reference padded to three digits, and item ids count from 0.
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n"
      "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
      "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\r\n"
      "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" "
      "version=\"2.0\">\r\n"
      "  <info>\r\n"
      "    <album-id/>\r\n"
      "    <volume-count>1</volume-count>\r\n"
      "    <volume-number>1</volume-number>\r\n"
      "    <restriction>0</restriction>\r\n"
      "  </info>\r\n"
      "  <pvd>\r\n"
      "    <volume-id>MyDisc</volume-id>\r\n"
      "    <system-id>CD-RTOS CD-BRIDGE</system-id>\r\n"
      "    <application-id>Quillet</application-id>\r\n"
      "    <preparer-id/>\r\n"
      "    <publisher-id>Quillet Software</publisher-id>\r\n"
      "  </pvd>\r\n"
      "  <sequence-items>\r\n"
      "    <sequence-item src=\"/videos/Tom &#038; Jerry/clip_001.mpg\" id=\"seq_0_movie\"/>\r\n"
      "  </sequence-items>\r\n"
      "</videocd>\r\n";
  EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(VideoCdDescriptionTest, KindSelectsClassAndVersion) {
  struct Case {
    int kind;
    int result;
    const char* header;  // line 3 after the namespace; null when nothing is written
  };
  // Kinds 1 to 5 are valid; 0 and 6 test the values just outside, which must fail without leaving
  // a file.
  const Case cases[] = {
      {-1, -1, nullptr},
      {0, -1, nullptr},
      {1, 0, "class=\"vcd\" version=\"1.0\">"},
      {2, 0, "class=\"vcd\" version=\"1.1\">"},
      {3, 0, "class=\"vcd\" version=\"2.0\">"},
      {4, 0, "class=\"svcd\" version=\"1.0\">"},
      {5, 0, "class=\"hqvcd\" version=\"1.0\">"},
      {6, -1, nullptr},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    VideoCdDescription description;
    description.DiscKind = c.kind;
    description.sequenceFiles = {"/videos/a.mpg"};
    // A file name for each kind, so a file from an earlier row cannot be mistaken for one written
    // for a refused kind.
    const std::string path = temp.File("kind" + std::to_string(c.kind) + ".xml");

    EXPECT_EQ(description.WriteDescription(path, kProduct, kMaker), c.result);
    if (c.header == nullptr) {
      EXPECT_FALSE(Exists(path));
    } else {
      const std::vector<std::string> lines = Lines(ReadWholeFile(path));
      // Guards the access to lines[2] below.
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[2],
                std::string("<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" ") +
                    c.header);
    }
  }
}

TEST(VideoCdDescriptionTest, EveryFileGetsItsOwnItemAndIsCounted) {
  TempFolder temp;
  VideoCdDescription description;
  description.sequenceFiles = {"/videos/first.mpg", "/videos/second.mpg"};
  const std::string path = temp.File("vcd.xml");

  ASSERT_EQ(description.WriteDescription(path, kProduct, kMaker), 0);

  const std::vector<std::string> lines = Lines(ReadWholeFile(path));
  // The document has 19 fixed lines and one more for each file, here 19 + 2.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[5], "    <volume-count>2</volume-count>");
  // Carries the number of files just as volume-count does, not the position of a volume.
  EXPECT_EQ(lines[6], "    <volume-number>2</volume-number>");
  // Stands in for the label, which this test leaves unset.
  EXPECT_EQ(lines[10], "    <volume-id>no_volume</volume-id>");
  EXPECT_EQ(lines[17], "    <sequence-item src=\"/videos/first.mpg\" id=\"seq_0_movie\"/>");
  EXPECT_EQ(lines[18], "    <sequence-item src=\"/videos/second.mpg\" id=\"seq_1_movie\"/>");
  EXPECT_EQ(lines[19], "  </sequence-items>");
}

TEST(VideoCdDescriptionTest, NoFilesGiveAnEmptyItemList) {
  TempFolder temp;
  VideoCdDescription description;
  const std::string path = temp.File("vcd.xml");

  ASSERT_EQ(description.WriteDescription(path, kProduct, kMaker), 0);

  const std::vector<std::string> lines = Lines(ReadWholeFile(path));
  ASSERT_EQ(lines.size(), 19u);
  // An empty list is no error: the counts are 0 and the list's opening and closing lines follow
  // each other directly.
  EXPECT_EQ(lines[5], "    <volume-count>0</volume-count>");
  EXPECT_EQ(lines[16], "  <sequence-items>");
  EXPECT_EQ(lines[17], "  </sequence-items>");
}

TEST(VideoCdDescriptionTest, LongVolumeLabelsAreCut) {
  const std::string e = "\xC3\xA9";  // two bytes in UTF-8
  struct Case {
    const char* name;
    std::string label;
    std::string written;
  };
  // The limit is 127 bytes, not letters. In the last row 125 letters and the two bytes of the
  // accented one make exactly 127, so it stays and only the D is lost.
  const Case cases[] = {
      {"127 fit", std::string(127, 'A'), std::string(127, 'A')},
      {"128 lose the last", std::string(128, 'A'), std::string(127, 'A')},
      {"far too long", std::string(300, 'B'), std::string(127, 'B')},
      // Byte 127 would fall inside the accented letter: the whole letter goes.
      {"UTF-8 letter across the cut", std::string(126, 'C') + e + "D", std::string(126, 'C')},
      {"UTF-8 letter before the cut", std::string(125, 'C') + e + "D",
       std::string(125, 'C') + e},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoCdDescription description;
    description.volumeLabel = c.label;
    const std::string path = temp.File("vcd.xml");

    ASSERT_EQ(description.WriteDescription(path, kProduct, kMaker), 0);
    // The volume-id is the eleventh line of the document, as in the full text checked above.
    EXPECT_EQ(Lines(ReadWholeFile(path))[10], "    <volume-id>" + c.written + "</volume-id>");
  }
}

TEST(VideoCdDescriptionTest, ReplacesALongerOldFileCompletely) {
  TempFolder temp;
  VideoCdDescription description;
  description.sequenceFiles = {"/videos/a.mpg"};
  const std::string fresh = temp.File("fresh.xml");
  ASSERT_EQ(description.WriteDescription(fresh, kProduct, kMaker), 0);
  // At 8000 bytes far longer than the new document, so an old tail left in place would make the
  // two files differ.
  const std::string old = temp.Write("vcd.xml", std::string(8000, 'x'));

  ASSERT_EQ(description.WriteDescription(old, kProduct, kMaker), 0);

  EXPECT_EQ(ReadWholeFile(old), ReadWholeFile(fresh));
}

TEST(VideoCdDescriptionTest, FailsWhenTheFileCannotBeWritten) {
  TempFolder temp;
  std::filesystem::create_directory(temp.File("folder"));
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"empty path", ""},
      {"missing folder", temp.File("missing/vcd.xml")},
      {"path is a folder", temp.File("folder")},
  };
  VideoCdDescription description;
  description.sequenceFiles = {"/videos/a.mpg"};
  for (const auto& c : cases) {
    EXPECT_EQ(description.WriteDescription(c.path, kProduct, kMaker), -1) << c.name;
  }
  // Writing into a missing folder fails and does not create that folder.
  EXPECT_FALSE(Exists(temp.File("missing")));
}

TEST(EscapePathTest, ReplacesTheListedCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Valid UTF-8 is decoded first and each non-ASCII character becomes its decimal code: E6 97 A5
  // is 6 * 4096 + 23 * 64 + 37 = 26085. Text that is not valid UTF-8 is taken byte by byte, and
  // there only bytes of the table are replaced: E9 becomes a reference, D8 stays, although the
  // same letter in UTF-8 turns into 216.
  const Case cases[] = {
      {"empty", "", ""},
      {"plain", "/home/me/clip 1.mpg", "/home/me/clip 1.mpg"},
      {"ampersand", "Tom & Jerry", "Tom &#038; Jerry"},
      {"e acute in UTF-8", "caf\xC3\xA9", "caf&#233;"},
      // A name must not be able to end the attribute; the apostrophe cannot (it is quoted).
      {"markup characters", "it's <\"a\">", "it's &#060;&#034;a&#034;&#062;"},
      // The image tool opens UTF-8 names only through references.
      {"letters outside the table", "\xC3\x98 \xC3\x80 \xC3\x9F \xC3\xB5",
       "&#216; &#192; &#223; &#245;"},
      {"first and last of the table", "\xC2\xA1\xC3\xBF", "&#161;&#255;"},
      {"signs of the table", "\xC2\xA2\xC2\xA3\xC2\xA5\xC2\xAA\xC2\xBA\xC2\xBC\xC2\xBD\xC2\xBF",
       "&#162;&#163;&#165;&#170;&#186;&#188;&#189;&#191;"},
      {"capitals of the table", "\xC3\x87\xC3\x84\xC3\x85\xC3\x89\xC3\x86\xC3\x96\xC3\x9C\xC3\x91",
       "&#199;&#196;&#197;&#201;&#198;&#214;&#220;&#209;"},
      // Their UTF-8 bytes include E6 and E5, which are table values as single bytes.
      {"other scripts", "\xE6\x97\xA5\xE6\x9C\xAC \xE5\x86\x99", "&#26085;&#26412; &#20889;"},
      {"Latin-1 bytes", "caf\xE9 \xD8 &", "caf&#233; \xD8 &#038;"},
      {"Latin-1 f with hook stays", "\x83", "\x83"},
      // One malformed sequence makes the whole text count as single bytes.
      {"mixed with broken UTF-8", "\xE9\xC3\xA9", "&#233;\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapePath(c.text), c.expected) << c.name;
  }
}

TEST(IndentedLineTest, PrefixesBlanks) {
  EXPECT_EQ(IndentedLine(0, "<a>"), "<a>");
  // The text is a printf format, with its values after it.
  EXPECT_EQ(IndentedLine(4, "<n>%d</n>", 12), "    <n>12</n>");
  // Longer than any small fixed buffer would hold.
  const std::string long_text(5000, 'z');
  EXPECT_EQ(IndentedLine(2, "<%s>", long_text.c_str()), "  <" + long_text + ">");
}

// Runs a program with its output in `log`; returns its exit status, or -1 if it could not
// run or did not exit normally.
int Run(const std::vector<std::string>& args, const std::string& folder, const std::string& log) {
  std::vector<char*> argv;
  // The spawn call wants non-const pointers but does not change the strings. They belong to args,
  // which must outlive the call, and the list has to end with a null pointer.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appends, so the output of several programs run one after the other collects in one log.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The actions run in the order they were added: descriptor 1 must already be the log when 2 is
  // made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Comes after the log is opened, so a relative log path would still be resolved against the
  // caller's folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno. The child gets this program's
  // environment, and the program is looked up on the PATH.
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs; only other errors end it.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH is treated like an empty one: nothing is found.
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    // Cuts off the folder just taken. For /a::/b the passes see /a, then an empty entry that is
    // skipped, then /b, after which the rest is empty and the loop ends.
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Encodes a two-second test clip for the disc kind and has the image tool build a BIN/CUE
// image from our description of it.
void ExpectImageBuilds(int kind, const std::string& target, const std::string& size,
                       const std::string& clipName) {
  TempFolder temp;
  const std::string log = temp.File("tools.log");
  const std::string clip = temp.File(clipName);
  // A failed ASSERT leaves only this function, which must return void for it; nothing follows the
  // call in the tests that use it. The log is added to the failure so that the program's own
  // message can be read.
  ASSERT_EQ(Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                 "testsrc=size=" + size + ":rate=30000/1001", "-f", "lavfi", "-i", "sine", "-t",
                 "2", "-target", target, clip},
                temp.path(), log),
            0)
      << ReadWholeFile(log);

  VideoCdDescription description;
  // Must fit the ffmpeg target: the callers pair 3 with ntsc-vcd and 4 with ntsc-svcd.
  description.DiscKind = kind;
  description.volumeLabel = "MyDisc";
  description.sequenceFiles = {clip};
  const std::string xml = temp.File("description.xml");
  ASSERT_EQ(description.WriteDescription(xml, kProduct, kMaker), 0);

  const std::string cue = temp.File("VideoCD.cue");
  const std::string bin = temp.File("VideoCD.bin");
  ASSERT_EQ(Run({"vcdxbuild", "--quiet", "--cue-file=" + cue, "--bin-file=" + bin, xml},
                temp.path(), log),
            0)
      << ReadWholeFile(log);
  // Checks that both files exist with some content, as file_size throws for a missing one; the
  // image itself is not read.
  EXPECT_GT(std::filesystem::file_size(bin), 0u);
  EXPECT_GT(std::filesystem::file_size(cue), 0u);
}

class ImageToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"ffmpeg", "vcdxbuild"}) {
      if (!OnPath(program)) {
        // Leaves SetUp at the first missing program, and the test body is then not run.
        GTEST_SKIP() << program << " is not installed (packages ffmpeg and vcdimager)";
      }
    }
  }
};

// The image tool reads every non-ASCII character of a path only as a character reference,
// so the accented letters check the UTF-8 handling of EscapePath as well.
TEST_F(ImageToolTest, AcceptsAVcdDescription) {
  ExpectImageBuilds(3, "ntsc-vcd", "352x240", "clip & caf\xC3\xA9.mpg");
}

TEST_F(ImageToolTest, AcceptsAnSvcdDescription) {
  // \xC3\x98 (a letter outside the escape table) and markup characters in the name too.
  ExpectImageBuilds(4, "ntsc-svcd", "480x480", "No\xC3\xABl & \xC3\x98le <\"best\">.mpg");
}

}  // namespace
}  // namespace quillet
