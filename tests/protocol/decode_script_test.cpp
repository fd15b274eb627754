// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/decode_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

// Pins down the name and the exact bytes that the decode script writer leaves in a folder.
// DecodeScriptPath derives the path from the folder, and WriteDecodeScript writes there, returns 1
// or 0, and hands the path back either way. Since the same folder gives the same path again, a
// second write must replace the first, and a refused video must also remove the script of an
// earlier one.
TEST(DecodeScriptTest, PathIsFixedInsideTheTemporaryFolder) {
  const std::string path = DecodeScriptPath("/scratch/");
  const std::string head = "/scratch/temp_0000_";
  // The five characters before ".aok" are left open, apart from holding no slash: 19 for the head,
  // 5 and 4 make 28.
  ASSERT_EQ(path.size(), head.size() + 5 + 4);
  EXPECT_EQ(path.substr(0, head.size()), head);
  EXPECT_EQ(path.substr(path.size() - 4), ".aok");
  EXPECT_EQ(path.substr(head.size(), 5).find('/'), std::string::npos);
}

TEST(DecodeScriptTest, WritesExactlyTwoLinesWithBackslashesDoubled) {
  TempFolder temp;
  std::string scriptPath;
  ASSERT_EQ(WriteDecodeScript("C:\\My Videos\\a.wmv", temp.path(), scriptPath), 1);
  EXPECT_EQ(scriptPath, DecodeScriptPath(temp.path()));
  EXPECT_EQ(ReadWholeFile(scriptPath),
            "DirectShowSource(\"C:\\\\My Videos\\\\a.wmv\",fps=30.0,convertfps=true)\n"
            "Subtitle(\" \",size=12,x=-1,y=-1)");
}

TEST(DecodeScriptTest, SecondWriteReplacesTheFirst) {
  TempFolder temp;
  std::string scriptPath;
  // The longer path goes first, so a write that failed to truncate would leave its tail behind the
  // shorter script.
  ASSERT_EQ(WriteDecodeScript("/videos/a long first name.wmv", temp.path(), scriptPath), 1);
  ASSERT_EQ(WriteDecodeScript("/v/b.wmv", temp.path(), scriptPath), 1);
  EXPECT_EQ(ReadWholeFile(scriptPath),
            "DirectShowSource(\"/v/b.wmv\",fps=30.0,convertfps=true)\n"
            "Subtitle(\" \",size=12,x=-1,y=-1)");
}

TEST(DecodeScriptTest, RefusedPathsLeaveNoScriptBehind) {
  const char* const refused[] = {"/videos/say \"hi\".wmv", "/videos/two\nlines.wmv",
                                 "/videos/return\r.wmv"};
  for (const char* video : refused) {
    SCOPED_TRACE(video);
    TempFolder temp;
    std::string scriptPath;
    // A script for an earlier video must not stand in for this one.
    ASSERT_EQ(WriteDecodeScript("/videos/earlier.wmv", temp.path(), scriptPath), 1);
    // Cleared so that the path checked below can only come from the refused call.
    scriptPath.clear();
    EXPECT_EQ(WriteDecodeScript(video, temp.path(), scriptPath), 0);
    EXPECT_EQ(scriptPath, DecodeScriptPath(temp.path()));
    EXPECT_FALSE(std::filesystem::exists(scriptPath));
  }
}

TEST(DecodeScriptTest, UnwritableFolderGivesZeroButSetsThePath) {
  TempFolder temp;
  const std::string missing = temp.File("missing/");
  std::string scriptPath;
  EXPECT_EQ(WriteDecodeScript("/v/a.wmv", missing, scriptPath), 0);
  EXPECT_EQ(scriptPath, DecodeScriptPath(missing));
  // The writer must not create the folder it was pointed at.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace quillet
