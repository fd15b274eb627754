// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/command_line.h"
#include "protocol/posted_message.h"

extern char** environ;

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

// Spawns `argv` with its own session and exactly four descriptors: stdin from /dev/null,
// stdout and stderr into `logFd` (or /dev/null when there is no log), and the message pipe's
// write end `pipeFd` as kToolPipeDescriptor. Returns posix_spawn's error number.
int Spawn(const std::string& program, const std::vector<std::string>& args, int logFd,
          int pipeFd, pid_t& pid) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);

  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (logFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  const int toolPipe = static_cast<int>(kToolPipeDescriptor);
  if (pipeFd >= 0) posix_spawn_file_actions_adddup2(&actions, pipeFd, toolPipe);
  // Nothing else of ours reaches a tool, whatever a library may have left inheritable.
  posix_spawn_file_actions_addclosefrom_np(&actions, pipeFd >= 0 ? toolPipe + 1 : toolPipe);

  // A tool must not inherit the window's blocked or ignored signals, and its own session
  // keeps terminal signals (Ctrl+C in a launching terminal) away from it.
  sigset_t noSignals;
  sigset_t allSignals;
  sigemptyset(&noSignals);
  sigfillset(&allSignals);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &allSignals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // glibc reports a failed exec (missing, not executable) as the return value.
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                                environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

ToolRunner::ToolRunner(JobReporter& reporter, MessagePump& pump, std::string logFolder)
    : reporter_(reporter), pump_(pump), logFolder_(std::move(logFolder)) {}

ToolRunner::~ToolRunner() {
  if (pid_ > 0) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (pidFd_ >= 0) close(pidFd_);
}

int ToolRunner::LaunchTool(const std::string& toolPath, const std::string& commandLine) {
  // A tool that was never waited for is forgotten (reaped now if it has already ended).
  if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
  if (pidFd_ >= 0) close(pidFd_);
  pid_ = -1;
  pidFd_ = -1;

  std::vector<std::string> args{toolPath};
  for (std::string& arg : SplitCommandLine(commandLine)) args.push_back(std::move(arg));

  static unsigned runCounter = 0;
  logPath_ = logFolder_ + "quillet-" + BaseName(toolPath) + "-" + std::to_string(getpid()) +
             "-" + std::to_string(++runCounter) + ".log";
  // Without a log the tool still runs; its output goes nowhere.
  const int logFd = OpenLog(logPath_);
  if (logFd < 0) logPath_.clear();

  pid_t pid = -1;
  const int error = Spawn(toolPath, args, logFd, pump_.Pipe().WriteFd(), pid);
  if (logFd >= 0) close(logFd);
  if (error != 0) {
    if (!logPath_.empty()) unlink(logPath_.c_str());
    logPath_.clear();
    reporter_.ShowMessage(kToolStartFailedText, "", MessageButtons::kOk);
    return 0;
  }
  pid_ = pid;
  lastPid_ = pid;
  lastWaitStatus_ = -1;
  // Wakes the wait the moment the tool ends.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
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
  pid_t pid = -1;
  const int error = Spawn(toolPath, args, logFd, pipeFd, pid);
  if (logFd >= 0) close(logFd);
  if (error != 0) {
    if (!logPath.empty()) unlink(logPath.c_str());
    logPath.clear();
    return -1;
  }
  return pid;
}

void ToolRunner::WaitForTool(int sliceMilliseconds) {
  if (pid_ <= 0) return;
  const int slice = std::max(1, sliceMilliseconds);
  while (true) {
    // Without a pidfd (old kernels) the end is noticed after each slice.
    std::vector<pollfd> watched{{pidFd_, POLLIN, 0}};
    pump_.Wait(watched, slice);
    pump_.PumpMessages();
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) lastWaitStatus_ = status;
    // ECHILD: someone else reaped it; either way it has ended.
    if (reaped == pid_ || (reaped < 0 && errno == ECHILD)) break;
  }
  // Reports posted just before the exit are in the pipe by now.
  pump_.PumpMessages();
  pid_ = -1;
  if (pidFd_ >= 0) close(pidFd_);
  pidFd_ = -1;
}

}  // namespace quillet
