// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tool's run log says went wrong, for the messages that tell the user why.
#include <string>
#include <string_view>

namespace quillet {

// The last line of the log at `logPath` that says something (not the tool's own "running"
// line of the command it started), at most a few hundred characters; empty when the log is
// missing or says nothing.
std::string LastLogReason(const std::string& logPath);

// What follows `sign` on the last line of the log that holds it; empty when none does.
std::string LogTextAfter(const std::string& logPath, std::string_view sign);

// The file named by the last result line of the log (ResultLine); empty when there is none.
// Only the name is taken from there: whether the run succeeded is its outcome's to say.
std::string LogResultFile(const std::string& logPath);

}  // namespace quillet
