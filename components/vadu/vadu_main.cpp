// vadu: Quillet's encoder tool. Cuts one clip out of a video with ffmpeg, as the profile's
// template says, reporting to the window through the status record named after -sfm.
#include <fcntl.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "protocol/tool_session.h"
#include "vadu_run.h"

namespace {

void StopOnSignal(int) { quillet::tools::RequestStop(); }

}  // namespace

int main(int argc, char** argv) {
  using namespace quillet;
  tools::ToolSession session;
  std::string error;
  if (!session.Open(tools::RegionNameArgument(argc, argv), error)) {
    std::fprintf(stderr, "vadu: %s\n", error.c_str());
    return 2;
  }
  // A window that went away must not kill us with SIGPIPE before the outcome is written.
  ::signal(SIGPIPE, SIG_IGN);
  // Ended from outside (a closed session, kill): stop ffmpeg and clean up as for a cancel.
  struct sigaction stop = {};
  stop.sa_handler = StopOnSignal;
  sigemptyset(&stop.sa_mask);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signalNumber, &stop, nullptr);

  int code = kToolFatal;
  try {
    code = tools::RunVadu(std::vector<std::string>(argv + 1, argv + argc), session, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "vadu: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "vadu: cannot go on: " << e.what() << '\n';
  }
  session.SetResult(code);
  return code;
}
