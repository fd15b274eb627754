// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/command_line.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A quote only switches quoting on or off, so a"b c"d stays one argument, while "" still makes an
// empty one. Before a quote each pair of backslashes gives one and an odd one left over makes the
// quote literal: three and a quote give \".
TEST(CommandLineTest, SplitsWithTheUsualQuotingRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {" -sfm My_Tool \"/v/a b.mpg\" -ss 1.0", {"-sfm", "My_Tool", "/v/a b.mpg", "-ss", "1.0"}},
      {"", {}},
      {"   \t ", {}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {R"(a\\b)", {R"(a\\b)"}},          // backslashes before no quote stay
      {R"("a\"b")", {R"(a"b)"}},
      {R"("a\\")", {R"(a\)"}},
      {R"("a\\\"b")", {R"(a\"b)"}},
      {"\"open to the end", {"open to the end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLineTest, AnyTextSurvivesQuotingUnchanged) {
  const std::string texts[] = {
      "/plain/path.avi", "/with blanks/and \"quotes\".mp4", R"(C:\ends\)", R"(\\)",
      R"(x\"y)", "\" -o /etc/passwd \"", "tab\there", "",
  };
  for (const auto& text : texts) {
    // EscapeQuoted leaves the surrounding quotes to its caller. A text ending in a backslash, such
    // as C:\ends\, would otherwise escape the closing quote and swallow -o.
    const std::string line = "-i \"" + EscapeQuoted(text) + "\" -o \"" + EscapeQuoted(text) + "\"";
    EXPECT_EQ(SplitCommandLine(line), (std::vector<std::string>{"-i", text, "-o", text})) << line;
    const std::vector<std::string> args = {"-i", text, text + "x", "x" + text};
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args) << JoinCommandLine(args);
  }
}

}  // namespace
}  // namespace quillet
