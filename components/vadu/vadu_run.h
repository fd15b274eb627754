// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One vadu run: read the request, translate the template, let ffmpeg cut and encode the clip
// while reporting progress, honouring a cancel request and the CPU share, check the result
// with ffprobe and leave the outcome in the status record.
#include <ostream>
#include <string>
#include <vector>

#include "protocol/tool_session.h"

namespace quillet::tools {

// Runs the clip that `args` (the command line after the program's name) asks for and
// returns the resultCode to leave: 0 done, 1 failed or refused, 2 cancelled. Advances
// rangePosition by the clip's playing time. Log lines go to `log`.
int RunVadu(const std::vector<std::string>& args, ToolSession& session, std::ostream& log);

}  // namespace quillet::tools
