// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of one of our tools: started hidden on the spawner, its progress records handed on,
// cancelled when asked, and its end given as a structured result: how the process ended and
// the result line it wrote on its result channel (protocol/tool_result.h). It lives in the
// engine beside the message pipe it posts to, which the pump's handlers and the clip loop
// read; its log stays for people to read, and nothing is taken from it.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/message_pump.h"
#include "platform/spawn.h"
#include "protocol/tool_result.h"

namespace quillet {

// What a finished run came to.
struct ToolEnd {
  int waitStatus = -1;     // as waitpid() gave it; -1 when someone else reaped the tool
  bool wroteLine = false;  // false: killed, crashed, or no tool of ours
  ToolResultLine line;     // as the tool wrote it; a tool that wrote none: failed, no more
};

class ToolProcess {
 public:
  ToolProcess() = default;
  // Waits for a tool still running, never kills it: a tool ends its own work and cleans
  // up after itself, and the job asks it to stop through its status record.
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Starts args[0] with the rest as its arguments in a session of its own, with exactly:
  // standard input on /dev/null, standard output and error into a fresh log at `logPath`
  // (nowhere when empty or when it cannot be made), the message pipe at kToolPipeDescriptor
  // (`messageFd`, or with -1 a pipe of its own whose records HandOnProgress gives), and
  // the result channel at kToolResultDescriptor. False when it did not start.
  bool Start(const std::vector<std::string>& args, const std::string& logPath, int messageFd);
  bool Started() const { return process_.Started(); }
  const std::string& StartError() const { return process_.StartError(); }
  pid_t Pid() const { return pid_; }
  // For poll(): readable once the tool has ended (-1 on kernels without pidfds), and the
  // pipe of its own (-1 without one).
  int PidFd() const { return process_.PidFd(); }
  int ProgressFd() const { return ownPipe_ ? ownPipe_->ReadFd() : -1; }
  // The log, or "" when it has none.
  const std::string& LogPath() const { return logPath_; }

  // Hands every record waiting in its own pipe to `take` (message, wParam, lParam).
  void HandOnProgress(const std::function<void(std::uint32_t message, std::uint32_t wParam,
                                               std::int64_t lParam)>& take);
  // Gentle then firm: SIGTERM now, SIGKILL after a grace.
  void Cancel() { process_.Cancel(); }

  // Without waiting: true once the tool has ended, its result read.
  bool TryFinish();
  // Waits for the end.
  void Finish();
  bool Finished() const { return finished_; }
  // Lets go of a tool that is not to be waited for (reaped now if it has ended already).
  void Forget();
  const ToolEnd& End() const { return end_; }

 private:
  void ReadResult();

  platform::SpawnedProcess process_;
  pid_t pid_ = -1;
  std::unique_ptr<MessagePipe> ownPipe_;
  int resultFd_ = -1;
  std::string logPath_;
  std::string resultText_;
  bool finished_ = false;
  ToolEnd end_;
};

}  // namespace quillet
