// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/tool_main.h"

#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include "protocol/last_words.h"

namespace quillet::tools {
namespace {

// Runs a tool's body between opening the session and writing its outcome, with std::cerr routed
// through a LastWords buffer meanwhile. A signal only sets the stop flag, so the body has to ask
// CancelRequested() as it works.
void StopOnSignal(int) { ToolSession::RequestStop(); }

void InstallSignalHandlers() {
  ::signal(SIGPIPE, SIG_IGN);
  // The zeroed flags leave SA_RESTART out, so a blocking read or wait returns with EINTR and the
  // body gets a chance to see the stop.
  struct sigaction stop = {};
  stop.sa_handler = StopOnSignal;
  sigemptyset(&stop.sa_mask);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signalNumber, &stop, nullptr);
}

}  // namespace

int RunTool(const char* toolName, int argc, char** argv, const ToolBody& body) {
  ToolSession session;
  // Words said on stderr outside the stream (C stdio) are said here, and heard too.
  LastWords words(std::cerr.rdbuf());
  const auto say = [&](const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", toolName, line.c_str());
    words.Heard(std::string(toolName) + ": " + line);
  };
  std::string error;
  if (!session.Open(RegionNameArgument(argc, argv), error)) {
    say(error);
    session.SetReason(words.Last());
    session.SetResult(kToolFatal);
    return kToolFatal;
  }
  InstallSignalHandlers();
  std::streambuf* const logBuffer = std::cerr.rdbuf(&words);
  int code = kToolFatal;
  try {
    code = body(session, std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::cerr.flush();
    say("out of memory");
  } catch (const std::exception& e) {
    std::cerr.flush();
    say(std::string("cannot go on: ") + e.what());
  }
  std::cerr.flush();
  // The old buffer goes back before words is destroyed, or std::cerr would be left pointing at a
  // dead object.
  std::cerr.rdbuf(logBuffer);
  if (code != kToolDone && session.Reason().empty()) session.SetReason(words.Last());
  session.SetResult(code);
  return code;
}

}  // namespace quillet::tools
