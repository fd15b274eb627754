// SPDX-License-Identifier: GPL-3.0-or-later
#include "background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Runs a daemon for a test in its own process group and later ends it together with what it left
// in that group. Start spawns it, Running looks for its exit without reaping, and Stop signals the
// group before it reaps. They share pid_, which is -1 after a failed start or a Stop, and ended_,
// which stays set once an exit was seen.
extern char** environ;

namespace quillet::testing {

bool BackgroundProcess::Start(const std::vector<std::string>& argv,
                              const std::vector<std::string>& extraEnvironment,
                              const std::string& logFile, std::string& error) {
  logFile_ = logFile;
  // The extra entries come first, so a lookup that takes the first match, as glibc's getenv does,
  // prefers them to inherited ones.
  std::vector<std::string> env = extraEnvironment;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> args;
  std::vector<char*> envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These pointers borrow from env, which must not change until the spawn is done.
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  // Has to follow the open of descriptor 1, or errors would go to the old output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Zero makes the child's pid its group id, which is why Stop can signal -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  const int failed = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    error = argv[0] + ": " + std::strerror(failed);
    return false;
  }
  ended_ = false;
  return true;
}

bool BackgroundProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  // Looks without reaping, so the group's id stays ours until Stop.
  siginfo_t info{};
  // With nothing to report, waitid also returns 0, so the zeroed si_pid tells the cases apart.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
      info.si_pid == pid_) {
    ended_ = true;
  }
  return !ended_;
}

void BackgroundProcess::Stop() {
  // Without this guard, a pid_ of -1 would turn the kill below into a signal to process 1.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Running() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The daemon is not reaped yet, so its group id cannot have gone to anyone else: this
  // reaches only what it started and left behind.
  ::kill(-pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
  pid_ = -1;
}

}  // namespace quillet::testing
