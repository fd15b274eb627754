// SPDX-License-Identifier: GPL-3.0-or-later
// vadu: Quillet's encoder tool. Cuts one clip out of a video with ffmpeg, as the profile's
// template says, reporting to the window through the status record named after -sfm.
#include <iostream>

#include "protocol/tool_main.h"
#include "vadu_run.h"

int main(int argc, char** argv) {
  using namespace quillet::tools;
  return RunTool("vadu", argc, argv, [](ToolSession& session, const std::vector<std::string>& args) {
    return RunVadu(args, session, std::cerr);
  });
}
