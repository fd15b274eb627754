// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a program, the one way every part of Quillet does it: argv without a shell, the
// child's descriptors named one by one (every other one closed), a clean signal state, its
// own session or group when asked, and a handle that polls, ends and reaps it.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillet::platform {

// One of the child's descriptors: `number` as the child sees it, a copy of this process's
// descriptor `from`, or /dev/null (opened for reading and writing) when `from` is -1.
struct ChildFd {
  int number = 0;
  int from = -1;
};

enum class ProcessGroup {
  kInherited,   // ours: a terminal's Ctrl+C reaches it as it reaches us
  kOwnGroup,    // a group of its own, in our session
  kOwnSession,  // a session of its own: no terminal signal or hang-up of ours reaches it
};

struct SpawnRequest {
  // argv[0] is looked up in the PATH (of `environment`, else ours) when it holds no '/'.
  std::vector<std::string> argv;
  // The child's descriptors. 0, 1 and 2 are /dev/null unless named here; nothing else of
  // ours reaches it, whatever a library may have left inheritable.
  std::vector<ChildFd> fds;
  ProcessGroup group = ProcessGroup::kInherited;
  // "NAME=value" entries added to (or replacing) this process's environment.
  std::vector<std::string> environment;
  // How long it may run (0: no limit); then it is cancelled as by Cancel(). Kept by Tend().
  std::chrono::milliseconds timeLimit{0};
  // From a cancel's SIGTERM to its SIGKILL; 0 kills at once.
  std::chrono::milliseconds grace{300};
  // Killed (SIGKILL) when the thread that started it ends, even after a crash of ours.
  bool endsWithStarter = false;
};

// A started program. Moving hands it on; a handle that goes out of scope with its program
// still running kills and reaps it, unless it was released.
class SpawnedProcess {
 public:
  SpawnedProcess() = default;
  SpawnedProcess(SpawnedProcess&& other) noexcept;
  SpawnedProcess& operator=(SpawnedProcess&& other) noexcept;
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;
  ~SpawnedProcess();

  bool Started() const { return pid_ > 0; }
  // Why it did not start: "cannot start NAME: No such file or directory".
  const std::string& StartError() const { return startError_; }
  pid_t Pid() const { return pid_; }
  // Readable (POLLIN) once the program has ended; -1 where the kernel offers none, when a
  // caller's poll must wake now and then to look.
  int PidFd() const { return pidFd_; }

  // To the program alone (not its group), while it has not been reaped.
  void Signal(int signalNumber) const;
  // Gentle then firm: SIGCONT and SIGTERM now, SIGKILL once the grace has passed (sent by
  // Tend() or Reap()). Again while one runs changes nothing.
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  bool TimedOut() const { return timedOut_; }
  // Sends what is due: the time limit's cancel, the kill after the grace. Returns the
  // milliseconds until something more falls due, -1 when nothing will.
  int Tend();

  // Reaps it without waiting; true once it has ended (now or before).
  bool TryReap();
  // Waits for its end, tending it meanwhile; returns the wait status.
  int Reap();
  bool Ended() const { return ended_; }
  // waitpid()'s status; -1 until reaped, or when someone else reaped it.
  int WaitStatus() const { return waitStatus_; }
  // The exit status, or 128 + the signal that ended it; -1 until reaped.
  int ExitStatus() const;
  // Forgets the program without ending it: someone else waits for it, or nobody does.
  void Release();

 private:
  friend SpawnedProcess Spawn(const SpawnRequest& request);
  void Close();

  pid_t pid_ = -1;
  int pidFd_ = -1;
  int waitStatus_ = -1;
  bool ended_ = false;
  std::string startError_;
  std::chrono::steady_clock::time_point deadline_{};  // the time limit; epoch: none
  std::chrono::steady_clock::time_point killAt_{};    // after a cancel; epoch: none
  std::chrono::milliseconds grace_{0};
  bool cancelled_ = false;
  bool timedOut_ = false;
  bool killed_ = false;
};

// Starts the program. A handle that did not start says why in StartError().
SpawnedProcess Spawn(const SpawnRequest& request);

}  // namespace quillet::platform
