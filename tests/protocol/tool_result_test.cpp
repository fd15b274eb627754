// SPDX-License-Identifier: GPL-3.0-or-later
// The result line a tool ends with, and the last words of its log that become its reason.
#include "protocol/tool_result.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "protocol/last_words.h"
#include "protocol/tool_session.h"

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

// As a runner starts a tool: the channel's write end at its number, named in the environment.
TEST(ToolSessionResultTest, TheSessionWritesOneLineOnTheChannelItWasGiven) {
  const int saved = fcntl(kToolResultDescriptor, F_DUPFD_CLOEXEC, 10);  // -1: it was not open
  struct Case {
    int failedWrite;
    int result;
    bool retry;
  };
  // In this order: a full disk, once noted, stays noted for the process.
  const Case cases[] = {
      {EACCES, kToolFailed, false},
      {ENOSPC, kToolDone, false},  // a run that succeeded has nothing to retry
      {ENOSPC, kToolFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failedWrite);
    // Held, so that the pipe's own ends take other numbers.
    const int placeholder = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(dup2(placeholder, kToolResultDescriptor), kToolResultDescriptor);
    if (placeholder != kToolResultDescriptor) close(placeholder);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    ASSERT_EQ(dup2(channel[1], kToolResultDescriptor), kToolResultDescriptor);
    close(channel[1]);
    setenv(kToolResultVariable, "4", 1);
    {
      tools::ToolSession session;
      EXPECT_EQ(std::getenv(kToolResultVariable), nullptr) << "the helpers do not see it";
      EXPECT_TRUE(fcntl(kToolResultDescriptor, F_GETFD) & FD_CLOEXEC) << "nor get it";
      session.AddFile("/out/clip.mp4");
      session.SetReason("vadu: cannot write");
      tools::ToolSession::NoteWriteFailure(c.failedWrite);
      session.SetResult(c.result);
    }
    std::string written;
    char buffer[1024];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) written.append(buffer, got);
    close(channel[0]);
    EXPECT_EQ(written.back(), '\n');
    const auto line = ReadResultLine(written);
    ASSERT_TRUE(line.has_value()) << written;
    EXPECT_EQ(line->result, c.result);
    EXPECT_EQ(line->files, std::vector<std::string>{"/out/clip.mp4"});
    EXPECT_EQ(line->reason, "vadu: cannot write");
    EXPECT_EQ(line->retry, c.retry);
  }
  if (saved >= 0) {
    dup2(saved, kToolResultDescriptor);
    close(saved);
  }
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
