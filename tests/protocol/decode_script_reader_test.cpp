// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder tool and the player read back what the window's decode script writer wrote,
// through one reader with one set of rules.
#include "protocol/decode_script_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/decode_script.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::TempFolder;

// Checks that the decode script reader agrees with the writer and sorts every other input into the
// right kind. Paths first travel through WriteDecodeScript into a fresh TempFolder and back
// through ReadDecodeScriptFile, which must return them byte for byte. A table then hands literal
// text to ReadDecodeScriptText, so exact damage can be spelled out with no file involved. The last
// test returns to ReadDecodeScriptFile for paths that hold no readable script.
TEST(DecodeScriptReaderTest, ReadsBackEveryPathTheWriterAccepts) {
  const char* const videos[] = {
      "/home/ann/My Videos/holiday.mp4",
      "/home/me/My Videos/trip (1).avi",
      "/v/back\\slash\\\\double.avi",  // the writer doubles backslashes
      "/v/comma, paren) and = sign.mkv",
      "/v/it's ,fps=25.0,convertfps=true).wmv",
      "/v/ünïcode 動画.wmv",
  };
  for (const char* video : videos) {
    SCOPED_TRACE(video);
    TempFolder temp;
    std::string scriptPath;
    ASSERT_EQ(WriteDecodeScript(video, temp.path(), scriptPath), 1);
    const DecodeScriptSource source = ReadDecodeScriptFile(scriptPath);
    ASSERT_EQ(source.kind, DecodeScriptKind::kScript);
    EXPECT_EQ(source.videoPath, video);
    // The fifth path carries ",fps=25.0,convertfps=true)" inside its quotes. A reader that
    // searched for fps= before finding the closing quote would return 25 here instead of the
    // writer's 30.
    EXPECT_EQ(source.framesPerSecond, 30.0);
  }
}

// Text that does not begin with a DirectShowSource call is kNotScript; text that does, but then
// breaks a rule, is kDamagedScript. AviSource("/v/a.avi") is the first kind,
// DirectShowSource("/a.avi" without its parenthesis the second. Both leave the path empty and the
// rate at 30.
TEST(DecodeScriptReaderTest, TellsScriptsDamagedScriptsAndVideosApart) {
  using enum DecodeScriptKind;
  const std::string second = "\nSubtitle(\" \",size=12,x=-1,y=-1)";
  const struct {
    const char* name;
    // A std::string, because the "a video" case starts with a zero byte: its explicit length of 12
    // keeps the four header bytes and the eight letters. As a plain C string it would end at once
    // and only repeat the "empty" case.
    std::string text;
    DecodeScriptKind kind;
    std::string video;
    double fps;
  } cases[] = {
      {"as the window writes it",
       "DirectShowSource(\"/home/me/My Videos/a.wmv\",fps=30.0,convertfps=true)" + second,
       kScript, "/home/me/My Videos/a.wmv", 30},
      {"first line alone", "DirectShowSource(\"/v/a.avi\",fps=30.0,convertfps=true)", kScript,
       "/v/a.avi", 30},
      {"doubled backslashes", R"(DirectShowSource("/v/a\\b\\\\c.avi",fps=30.0,convertfps=true))",
       kScript, R"(/v/a\b\\c.avi)", 30},
      {"case and blanks", "directshowsource( \"/a.avi\" , FPS = 25 , convertfps=true)", kScript,
       "/a.avi", 25},
      {"no rate given", "DirectShowSource(\"/a.avi\")", kScript, "/a.avi", 30},
      {"windows line end", "DirectShowSource(\"/a.avi\",fps=30.0)\r\nSubtitle(\"\")", kScript,
       "/a.avi", 30},
      {"a video", std::string("\x00\x00\x00\x20" "ftypisom", 12), kNotScript, "", 30},
      {"binary header", "\x1a\x45\xdf\xa3 binary video header", kNotScript, "", 30},
      {"other call", "AviSource(\"/v/a.avi\")", kNotScript, "", 30},
      {"empty", "", kNotScript, "", 30},
      {"single backslash", R"(DirectShowSource("/v/a\b.avi",fps=30.0,convertfps=true))",
       kDamagedScript, "", 30},
      {"no closing quote", "DirectShowSource(\"/v/a.avi,fps=30)", kDamagedScript, "", 30},
      {"no closing parenthesis", "DirectShowSource(\"/a.avi\"", kDamagedScript, "", 30},
      {"line break in the path", "DirectShowSource(\"/v/a\n.avi\",fps=30.0)", kDamagedScript, "",
       30},
      {"empty path", "DirectShowSource(\"\",fps=30.0,convertfps=true)", kDamagedScript, "", 30},
      {"rate of zero", "DirectShowSource(\"/a.avi\",fps=0)", kDamagedScript, "", 30},
      {"rate that is no number", "DirectShowSource(\"/a.avi\",fps=abc)", kDamagedScript, "", 30},
      {"trailing junk", "DirectShowSource(\"/v/a.avi\",fps=30.0,convertfps=true)x",
       kDamagedScript, "", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeScriptSource source = ReadDecodeScriptText(c.text);
    EXPECT_EQ(source.kind, c.kind);
    EXPECT_EQ(source.videoPath, c.video);
    EXPECT_EQ(source.framesPerSecond, c.fps);
  }
}

TEST(DecodeScriptReaderTest, LargeMissingOrSpecialFilesAreNoScripts) {
  TempFolder temp;
  // A long file that happens to start like a script is a video, not a script.
  const std::string big = temp.Write(
      "big.mp4", "DirectShowSource(\"/a.avi\",fps=30)\n" + std::string(20000, 'x'));
  // The first line is well formed, so the 20000 bytes behind it are what must turn the answer to
  // kNotScript.
  EXPECT_EQ(ReadDecodeScriptFile(big).kind, DecodeScriptKind::kNotScript);
  EXPECT_EQ(ReadDecodeScriptFile(temp.File("missing.aok")).kind, DecodeScriptKind::kNotScript);
  // A folder differs from a missing file: on Linux it can be opened for reading, and only the read
  // itself fails.
  EXPECT_EQ(ReadDecodeScriptFile(temp.path()).kind, DecodeScriptKind::kNotScript);
}

}  // namespace
}  // namespace quillet
