#pragma once
// What a tool's run log says went wrong, for the messages that tell the user why.
#include <string>

namespace quillet {

// The last line of the log at `logPath` that says something (not the tool's own "running"
// line of the command it started), at most a few hundred characters; empty when the log is
// missing or says nothing.
std::string LastLogReason(const std::string& logPath);

}  // namespace quillet
