// The component reads back what the window's decode script writer wrote.
#include "decode_script_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/decode_script.h"
#include "temp_folder.h"

namespace quillet::vplayer {
namespace {

using quillet::testing::TempFolder;

// Checks the decode script from both ends: a path written by WriteDecodeScript must come back
// unchanged through ReadDecodeScript, and hand-written texts go straight to ParseDecodeScript to
// pin down what counts as a script. Both readers answer with an empty optional for anything else,
// so the tests settle that before they look at the path or the frame rate.
TEST(DecodeScriptReaderTest, ReadsBackTheVideoPathThatWasWritten) {
  const char* const videos[] = {
      "/home/ann/My Videos/holiday.mp4",
      "/v/back\\slash\\\\double.avi",  // backslashes are doubled by the writer
      "/v/comma, paren) and = sign.mkv",
      "/v/ünïcode 動画.wmv",
      "/v/it's.mov",
  };
  for (const char* video : videos) {
    SCOPED_TRACE(video);
    TempFolder temp;
    std::string scriptPath;
    ASSERT_EQ(WriteDecodeScript(video, temp.path(), scriptPath), 1);
    const std::optional<ScriptedSource> source = ReadDecodeScript(scriptPath);
    // Has to be an ASSERT: the lines below dereference the optional.
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->videoPath, video);
    EXPECT_EQ(source->framesPerSecond, 30.0);
  }
}

TEST(DecodeScriptReaderTest, TellsScriptsFromOtherFiles) {
  const struct {
    const char* text;
    const char* video;  // nullptr: not a script
    double fps;
  } cases[] = {
      {"directshowsource( \"/a.avi\" , FPS = 25 , convertfps=true)", "/a.avi", 25},
      {"DirectShowSource(\"/a.avi\")", "/a.avi", 30},
      {"DirectShowSource(\"/a.avi\",fps=0)", "/a.avi", 30},
      {"DirectShowSource(\"/a.avi\",fps=abc)", "/a.avi", 30},
      {"DirectShowSource(\"/a.avi\"", nullptr, 0},
      {"DirectShowSource(\"/a.avi,fps=30)", nullptr, 0},
      {"DirectShowSource(\"\",fps=30)", nullptr, 0},
      {"AviSource(\"/a.avi\")", nullptr, 0},
      {"\x1a\x45\xdf\xa3 binary video header", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ScriptedSource> source = ParseDecodeScript(c.text);
    // Both sides must agree, so a text wrongly taken for a script fails here as well as one
    // wrongly refused. With fps missing, 0 or not a number, the expected rate is 30.
    ASSERT_EQ(source.has_value(), c.video != nullptr);
    if (!source) continue;
    EXPECT_EQ(source->videoPath, c.video);
    EXPECT_EQ(source->framesPerSecond, c.fps);
  }
}

TEST(DecodeScriptReaderTest, LargeOrMissingFilesAreNoScripts) {
  TempFolder temp;
  // A long file that happens to start like a script is a video, not a script.
  const std::string big = temp.Write(
      "big.mp4", "DirectShowSource(\"/a.avi\",fps=30)\n" + std::string(20000, 'x'));
  // The file is 20034 bytes, a valid 34-byte script line and then filler, so a reader that looked
  // at the first line alone would accept it.
  EXPECT_FALSE(ReadDecodeScript(big).has_value());
  EXPECT_FALSE(ReadDecodeScript(temp.File("missing.aok")).has_value());
}

}  // namespace
}  // namespace quillet::vplayer
