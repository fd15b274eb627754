// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The processes on this machine that make one unit of a plan (`... --from-plan PLAN --index
// N`), however they were started (by sshd, by slurmd), so a test can end one while it works
// as a time limit or a lost host does.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quillet::testing {

struct UnitProcess {
  pid_t pid = -1;
  int index = -1;
  bool atWork = false;  // it has started a program of its own (the encoder)
};

// Matched by their arguments, word for word: a shell or ssh that carries the same words in
// one command string is not one of them.
std::vector<UnitProcess> FindUnitProcesses(const std::string& planFile);

}  // namespace quillet::testing
