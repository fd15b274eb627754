// SPDX-License-Identifier: GPL-3.0-or-later
// vadu: Quillet's encoder tool. Cuts one clip out of a video with ffmpeg, as the profile's
// template says, reporting to the window through the status record named after -sfm.
// `vadu --clean-points FILE [FROM [TO]]` lists where an exact cut can copy from instead
// (clean_points.h), with no status record.
#include <iostream>

#include "clean_points.h"
#include "protocol/tool_main.h"
#include "vadu_run.h"

int main(int argc, char** argv) {
  using namespace quillet::tools;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AsksForCleanPoints(args)) return RunCleanPointListing(args, std::cout, std::cerr);
  return RunTool("vadu", argc, argv,
                 [](ToolSession& session, const std::vector<std::string>& toolArgs) {
                   return RunVadu(toolArgs, session, std::cerr);
                 });
}
