// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a program ended, in words for a message: "exited with status 3", "was killed by signal
// 9 (Killed)". A bare number such as 137 says nothing to most users.
#include <string>

namespace quillet::platform {

// From a status as waitpid() gives it.
std::string ProcessEndText(int waitStatus);

// From an exit status where 128 + N stands for the signal N that ended the program (as
// shells, ChildProcess and CapturedRun report it).
std::string ExitStatusText(int exitStatus);

}  // namespace quillet::platform
