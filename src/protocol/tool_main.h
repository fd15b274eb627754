// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame every tool program runs in, so that all of them meet the window the same way.
#include <functional>
#include <string>
#include <vector>

#include "protocol/tool_session.h"

namespace quillet::tools {

// The tool's work on its arguments (argv without the program name); returns a ToolResult.
using ToolBody = std::function<int(ToolSession& session, const std::vector<std::string>& args)>;

// Opens the status record named after -sfm; keeps a window that went away from killing the
// tool by SIGPIPE before the outcome is written; turns SIGTERM, SIGINT and SIGHUP (a closed
// session, a kill) into a stop that the session's CancelRequested() reports, so the tool ends
// its helper and cleans up as for the user's Stop; turns an exception that escapes the body
// into kToolFatal; writes the outcome, with the tool's last line on std::cerr that says
// something as the reason of a run that did not succeed (unless the body gave one). The exit
// status is the result written (0 done, 1 failed, 2 stopped, 99 fatal), and 99 when there is
// no record to write it to.
int RunTool(const char* toolName, int argc, char** argv, const ToolBody& body);

}  // namespace quillet::tools
