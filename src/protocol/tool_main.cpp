// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/tool_main.h"

#include <signal.h>

#include <cstdio>
#include <exception>
#include <new>

namespace quillet::tools {
namespace {

void StopOnSignal(int) { ToolSession::RequestStop(); }

void InstallSignalHandlers() {
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction stop = {};
  stop.sa_handler = StopOnSignal;
  sigemptyset(&stop.sa_mask);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signalNumber, &stop, nullptr);
}

}  // namespace

int RunTool(const char* toolName, int argc, char** argv, const ToolBody& body) {
  ToolSession session;
  std::string error;
  if (!session.Open(RegionNameArgument(argc, argv), error)) {
    std::fprintf(stderr, "%s: %s\n", toolName, error.c_str());
    return kToolFatal;
  }
  InstallSignalHandlers();
  int code = kToolFatal;
  try {
    code = body(session, std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", toolName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: cannot go on: %s\n", toolName, e.what());
  }
  session.SetResult(code);
  return code;
}

}  // namespace quillet::tools
