// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "temp_folder.h"

namespace quillet::platform {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

TEST(WriteWholeFileTest, ReplacesContentButNeverFollowsALink) {
  TempFolder folder;
  // Longer than the new content, so any old bytes left behind it would show.
  const std::string path = folder.Write("file", std::string(100, 'o'));
  ASSERT_TRUE(WriteWholeFile(path, "new"));
  EXPECT_EQ(ReadWholeFile(path), "new");

  const std::string victim = folder.Write("victim", "keep");
  ASSERT_EQ(::symlink(victim.c_str(), folder.File("link").c_str()), 0);
  // Refusing is not enough: the link's target must also keep its content, which the next line
  // checks.
  EXPECT_FALSE(WriteWholeFile(folder.File("link"), "planted"));
  EXPECT_EQ(ReadWholeFile(victim), "keep");
  // A missing parent folder is a failure; it is not created.
  EXPECT_FALSE(WriteWholeFile(folder.File("no/folder"), "x"));
}

}  // namespace
}  // namespace quillet::platform
