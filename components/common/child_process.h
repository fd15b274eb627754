// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A helper program run by one of our tools (ffmpeg, vcdxbuild, dvdauthor): started without a
// shell, its output read line by line, and stoppable, pausable and resumable by signal. It
// is killed when the thread that started it ends, so it never outlives its tool.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::tools {

class ChildProcess {
 public:
  enum Stream { kStdout = 1, kStderr = 2 };
  using LineHandler = std::function<void(Stream stream, std::string_view line)>;

  ChildProcess() = default;
  ~ChildProcess();  // kills and reaps a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // argv[0] is looked up in PATH. `extraEnvironment` entries ("NAME=value") are added to
  // (or replace) this process's environment. Standard input is /dev/null. False, with the
  // reason in `error`, when it could not be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
             std::string& error);

  // Waits up to `timeoutMs` for output and hands every complete line (ended by '\n' or '\r')
  // to `onLine`. Returns false once the child has closed both outputs.
  bool Poll(int timeoutMs, const LineHandler& onLine);

  void Signal(int signalNumber);
  // Reaps the child; its exit status, or 128 + the signal that ended it.
  int Wait();
  // How the reaped child ended, in words: "exited with status 1", "was killed by signal 9
  // (Killed)".
  std::string EndText() const;
  bool Started() const { return pid_ > 0; }

 private:
  void Drain(int index, bool atEnd, const LineHandler& onLine);

  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};  // stdout, stderr
  std::string pending_[2];
  int exitStatus_ = -1;
  int waitStatus_ = -1;  // as waitpid gave it
};

}  // namespace quillet::tools
