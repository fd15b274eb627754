// SPDX-License-Identifier: GPL-3.0-or-later
// The result line a tool ends with, and the last words of its log that become its reason.
#include "protocol/tool_result.h"

#include <gtest/gtest.h>

#include <sstream>

#include "protocol/last_words.h"

namespace quillet {
namespace {

bool operator==(const ToolResultLine& a, const ToolResultLine& b) {
  return a.result == b.result && a.reason == b.reason && a.files == b.files && a.retry == b.retry &&
         a.exactCutUnavailable == b.exactCutUnavailable;
}

TEST(ToolResultLineTest, EveryLineReadsBackAsItWasWritten) {
  const ToolResultLine cases[] = {
      {kToolDone, "", {"/out/clip 1.mp4"}, false, ""},
      {kToolFailed, "vadu: cannot write /out/a.mp4: No space left on device", {}, true, ""},
      {kToolCancelled, "", {}, false, ""},
      {kToolFatal, "vadu: out of memory", {}, false, ""},
      {kToolFailed, "vadu: exact cut unavailable: no picture", {}, false, "no picture"},
      // Names are bytes: quotes, backslashes, line feeds and what is no UTF-8.
      {kToolDone,
       "",
       {"/out/\"a\"\\b\nc.avi", "/out/caf\xe9.avi", "/out/\xc3\xa9t\xc3\xa9.mkv"},
       false,
       ""},
  };
  for (const ToolResultLine& line : cases) {
    const std::string text = ResultLineText(line);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
    const auto read = ReadResultLine(text + "\n");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == line);
  }
  // The fields as they are documented, in this order.
  EXPECT_EQ(ResultLineText({kToolCancelled, "why", {"a", "b"}, true, "seam"}),
            "{\"result\":\"stopped\",\"reason\":\"why\",\"files\":[\"a\",\"b\"],\"retry\":true,"
            "\"exactCutUnavailable\":\"seam\"}");
}

TEST(ToolResultLineTest, WhatIsNoResultLineIsRefused) {
  const char* cases[] = {
      "",
      "quillet-result: {\"file\":\"/out/a.mp4\"}",
      "{\"result\":\"won\"}",
      "{\"result\":\"done\",\"reason\":\"unended}",
      "{\"result\":\"done\",\"files\":[\"a\",]}",
      "{\"result\":\"done\",\"retry\":maybe}",
      "{\"result\":\"done\",\"colour\":\"red\"}",
      "{\"result\":\"done\"} and more",
  };
  for (const char* text : cases) EXPECT_FALSE(ReadResultLine(text).has_value()) << text;
}

TEST(LastWordsTest, TheReasonIsTheLastLineThatSaysSomething) {
  struct Case {
    const char* what;
    std::string log;
    std::string reason;
  };
  const Case cases[] = {
      {"nothing said", "", ""},
      {"the last line", "vadu: one\nffmpeg: two\n", "ffmpeg: two"},
      {"not the command started, nor blank lines",
       "ffmpeg: broken\nvadu: running ffmpeg -i a\n  \n\n", "ffmpeg: broken"},
      {"a bare status only when nothing else was said",
       "vcdxbuild: bad cue\nvcdimage: vcdxbuild exited with status 1\n", "vcdxbuild: bad cue"},
      {"a bare status alone", "vcdimage: vcdxbuild exited with status 1\n",
       "vcdimage: vcdxbuild exited with status 1"},
      {"a line without its line feed", "vadu: one\nvadu: cut short", "vadu: cut short"},
      {"carriage returns dropped", "ffmpeg: frame=1\r\n", "ffmpeg: frame=1"},
      {"a long line cut", "x: " + std::string(1000, 'a') + "\n",
       "x: " + std::string(kLongestReason - 6, 'a') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream file;
    tools::LastWords words(file.rdbuf());
    std::ostream log(&words);
    // Bytes in pieces of every size, as a stream hands them on.
    log << c.log.substr(0, 3);
    for (std::size_t i = 3; i < c.log.size(); ++i) log.put(c.log[i]);
    log.flush();
    EXPECT_EQ(file.str(), c.log) << "everything reaches the log";
    EXPECT_EQ(words.Last(), c.reason);
  }
}

}  // namespace
}  // namespace quillet
