// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A helper program run by one of our tools (ffmpeg, vcdxbuild, dvdauthor): started without a
// shell, its output read line by line, and stoppable, pausable and resumable by signal. It
// is killed when the thread that started it ends, so it never outlives its tool.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spawn.h"

namespace quillet::tools {

class ChildProcess {
 public:
  enum Stream { kStdout = 1, kStderr = 2 };
  using LineHandler = std::function<void(Stream stream, std::string_view line)>;

  // From a cancel's SIGTERM to its SIGKILL.
  static constexpr std::chrono::milliseconds kStopGrace{300};

  ChildProcess() = default;
  ~ChildProcess();  // kills and reaps a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Hands this process's descriptor `fd` on to the next Start, at the same number. Nothing
  // else but the standard three reaches the child.
  void HandOn(int fd) { handedOn_.push_back({fd, fd}); }
  // argv[0] is looked up in PATH. `extraEnvironment` entries ("NAME=value") are added to
  // (or replace) this process's environment. Standard input is /dev/null. Past `timeLimit`
  // (0: none) it is cancelled. False, with the reason in `error`, when it could not be
  // started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
             std::string& error, std::chrono::milliseconds timeLimit = {});

  // Waits up to `timeoutMs` for output and hands every complete line (ended by '\n' or '\r')
  // to `onLine`; sends what a cancel or the time limit has made due. Returns false once the
  // child has closed both outputs.
  bool Poll(int timeoutMs, const LineHandler& onLine);

  void Signal(int signalNumber);
  // SIGTERM now, SIGKILL after kStopGrace (sent while polling or waiting).
  void Cancel() { process_.Cancel(); }
  bool TimedOut() const { return process_.TimedOut(); }
  // Reaps the child; its exit status, or 128 + the signal that ended it.
  int Wait();
  // How the reaped child ended, in words: "exited with status 1", "was killed by signal 9
  // (Killed)".
  std::string EndText() const;
  bool Started() const { return process_.Started(); }

 private:
  void Drain(int index, bool atEnd, const LineHandler& onLine);

  platform::SpawnedProcess process_;
  std::vector<platform::ChildFd> handedOn_;
  int fds_[2] = {-1, -1};  // stdout, stderr
  std::string pending_[2];
};

}  // namespace quillet::tools
