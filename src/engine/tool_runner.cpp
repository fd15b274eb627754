// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/command_line.h"
#include "protocol/posted_message.h"

namespace quillet {
namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a fresh log for one run, close-on-exec here (the child gets it as 1 and 2 only).
// Kept above 2 so that the child's dup2 onto 0, 1 and 2 cannot clobber it.
int OpenLog(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0 && fd <= 2) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = moved;
  }
  return fd;
}

// Starts `args` in its own session with exactly four descriptors: stdin from /dev/null,
// stdout and stderr into `logFd` (or /dev/null when there is no log), and the message pipe's
// write end `pipeFd` as kToolPipeDescriptor. A tool must not inherit the window's blocked or
// ignored signals, and its own session keeps terminal signals (Ctrl+C in a launching
// terminal) away from it.
platform::SpawnedProcess StartHidden(const std::vector<std::string>& args, int logFd, int pipeFd) {
  platform::SpawnRequest request;
  request.argv = args;
  request.group = platform::ProcessGroup::kOwnSession;
  if (logFd >= 0) request.fds = {{1, logFd}, {2, logFd}};
  if (pipeFd >= 0) request.fds.push_back({static_cast<int>(kToolPipeDescriptor), pipeFd});
  return platform::Spawn(request);
}

}  // namespace

ToolRunner::ToolRunner(JobReporter& reporter, MessagePump& pump, std::string logFolder)
    : reporter_(reporter), pump_(pump), logFolder_(std::move(logFolder)) {}

ToolRunner::~ToolRunner() {
  // Waited for, never killed: a tool ends its own work and cleans up after itself.
  if (tool_.Started() && !tool_.Ended()) tool_.Reap();
}

int ToolRunner::LaunchTool(const std::string& toolPath, const std::string& commandLine) {
  // A tool that was never waited for is forgotten (reaped now if it has already ended).
  tool_.TryReap();
  tool_.Release();

  std::vector<std::string> args{toolPath};
  for (std::string& arg : SplitCommandLine(commandLine)) args.push_back(std::move(arg));

  static unsigned runCounter = 0;
  logPath_ = logFolder_ + "quillet-" + BaseName(toolPath) + "-" + std::to_string(getpid()) +
             "-" + std::to_string(++runCounter) + ".log";
  // Without a log the tool still runs; its output goes nowhere.
  const int logFd = OpenLog(logPath_);
  if (logFd < 0) logPath_.clear();

  tool_ = StartHidden(args, logFd, pump_.Pipe().WriteFd());
  if (logFd >= 0) close(logFd);
  if (!tool_.Started()) {
    if (!logPath_.empty()) unlink(logPath_.c_str());
    logPath_.clear();
    reporter_.ShowMessage(kToolStartFailedText, "", MessageButtons::kOk);
    return 0;
  }
  lastPid_ = tool_.Pid();
  lastWaitStatus_ = -1;
  return 1;
}

pid_t ToolRunner::StartTool(const std::string& toolPath, const std::string& commandLine,
                            int pipeFd, std::string& logPath) {
  std::vector<std::string> args{toolPath};
  for (std::string& arg : SplitCommandLine(commandLine)) args.push_back(std::move(arg));
  static unsigned runCounter = 0;
  logPath = logFolder_ + "quillet-" + BaseName(toolPath) + "-" + std::to_string(getpid()) +
            "-p" + std::to_string(++runCounter) + ".log";
  const int logFd = OpenLog(logPath);
  if (logFd < 0) logPath.clear();
  platform::SpawnedProcess tool = StartHidden(args, logFd, pipeFd);
  if (logFd >= 0) close(logFd);
  if (!tool.Started()) {
    if (!logPath.empty()) unlink(logPath.c_str());
    logPath.clear();
    return -1;
  }
  const pid_t pid = tool.Pid();
  tool.Release();  // the caller waits for it
  return pid;
}

void ToolRunner::WaitForTool(int sliceMilliseconds) {
  if (!tool_.Started() || tool_.Ended()) return;
  const int slice = std::max(1, sliceMilliseconds);
  while (true) {
    // Without a pidfd (old kernels) the end is noticed after each slice.
    std::vector<pollfd> watched{{tool_.PidFd(), POLLIN, 0}};
    pump_.Wait(watched, slice);
    pump_.PumpMessages();
    // Also when someone else reaped it: either way it has ended.
    if (tool_.TryReap()) break;
  }
  lastWaitStatus_ = tool_.WaitStatus();
  // Reports posted just before the exit are in the pipe by now.
  pump_.PumpMessages();
}

}  // namespace quillet
