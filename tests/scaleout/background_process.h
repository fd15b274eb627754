// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A daemon a test starts for itself (sshd, munged, slurmctld): started without a shell in a
// process group of its own, its output in a log file, and the whole group ended when the
// test is done, however it ends.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quillet::testing {

class BackgroundProcess {
 public:
  BackgroundProcess() = default;
  ~BackgroundProcess() { Stop(); }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // argv[0] is a path or looked up in PATH; `extraEnvironment` entries ("NAME=value") are
  // added to this process's environment. Standard output and error go to `logFile`.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
             const std::string& logFile, std::string& error);
  // Whether the daemon has not ended yet.
  bool Running();
  // SIGTERM to the group, SIGKILL to what is left of it after a few seconds; reaps the
  // daemon. Does nothing when it was never started or has been stopped.
  void Stop();
  const std::string& logFile() const { return logFile_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;  // the daemon has exited (a zombie until Stop reaps it)
  std::string logFile_;
};

}  // namespace quillet::testing
