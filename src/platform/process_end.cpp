// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_end.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstring>

namespace quillet::platform {
namespace {

std::string SignalText(int signalNumber) {
  const char* name = ::strsignal(signalNumber);
  return "was killed by signal " + std::to_string(signalNumber) +
         (name ? std::string(" (") + name + ")" : std::string());
}

}  // namespace

std::string ProcessEndText(int waitStatus) {
  // WTERMSIG and WEXITSTATUS mean something only after their own test has passed.
  if (WIFSIGNALED(waitStatus)) return SignalText(WTERMSIG(waitStatus));
  if (WIFEXITED(waitStatus)) return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  // Reached by a status that is neither an exit nor a kill, such as SpawnedProcess's -1 when its
  // end is unknown.
  return "ended in an unknown way";
}

std::string ExitStatusText(int exitStatus) {
  // 137 gives signal 9; 128 itself stays a plain exit status, as no signal is numbered 0.
  if (exitStatus > 128 && exitStatus < 128 + NSIG) return SignalText(exitStatus - 128);
  return "exited with status " + std::to_string(exitStatus);
}

}  // namespace quillet::platform
