// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/captured_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace quillet::platform {

namespace {

constexpr int kStopCheckMs = 100;

}  // namespace

CapturedRun RunCaptured(const std::vector<std::string>& argv, std::size_t maxBytes,
                        const RunLimits& limits) {
  CapturedRun run;
  if (argv.empty()) {
    run.startError = "no program given";
    return run;
  }
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.startError = std::strerror(errno);
    return run;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    run.startError = std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    run.startError = "cannot start " + args[0] + ": " + std::strerror(spawned);
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  run.started = true;
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&run.out, &run.err};
  char buffer[65536];
  const auto begun = std::chrono::steady_clock::now();
  bool killed = false;
  while (fds[0] >= 0 || fds[1] >= 0) {
    if (!killed) {
      run.stopped = limits.stop && limits.stop();
      run.timedOut = !run.stopped && limits.timeLimit.count() > 0 &&
                     std::chrono::steady_clock::now() - begun > limits.timeLimit;
      if (run.stopped || run.timedOut) {
        // Its outputs close with it, which ends this loop.
        ::kill(pid, SIGKILL);
        killed = true;
      }
    }
    pollfd watched[2];
    int which[2];
    int count = 0;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] >= 0) {
        watched[count] = {fds[i], POLLIN, 0};
        which[count++] = i;
      }
    }
    if (::poll(watched, count, kStopCheckMs) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < count; ++k) {
      if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int i = which[k];
      const ssize_t got = ::read(fds[i], buffer, sizeof buffer);
      if (got > 0) {
        const std::size_t room = maxBytes > sinks[i]->size() ? maxBytes - sinks[i]->size() : 0;
        sinks[i]->append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(got)));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace quillet::platform
