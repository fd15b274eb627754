// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipe_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Starts a child with posix_spawnp on up to three pipes, then feeds its input and drains both its
// outputs from one poll loop in the calling thread, so that neither side waits forever on a full
// pipe. The producer is asked for another chunk once the last one is fully written. When both
// outputs have ended, the child is waited for and its status becomes one number.
extern char** environ;

namespace quillet::testing {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

PipeRun RunPiped(const std::vector<std::string>& argv, const InputProducer& input) {
  PipeRun result;
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if ((input && ::pipe2(inPipe, O_CLOEXEC) != 0) || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    result.err = std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must go here: while this process held a write end of an output pipe, reading
  // it would never report the end.
  CloseFd(inPipe[0]);
  CloseFd(outPipe[1]);
  CloseFd(errPipe[1]);
  if (spawned != 0) {
    CloseFd(inPipe[1]);
    CloseFd(outPipe[0]);
    CloseFd(errPipe[0]);
    result.err = std::strerror(spawned);
    return result;
  }
  // A child that stops reading must not kill us.
  ::signal(SIGPIPE, SIG_IGN);
  // POLLOUT promises only some room. A blocking write of a large chunk could wait for a child that
  // is itself waiting for its output to be read.
  if (inPipe[1] >= 0) ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);

  std::string pending;
  std::size_t sent = 0;
  bool inputDone = !input;
  char buffer[65536];
  while (outPipe[0] >= 0 || errPipe[0] >= 0) {
    if (!inputDone && sent == pending.size()) {
      pending.clear();
      sent = 0;
      input(pending);
      if (pending.empty()) {
        inputDone = true;
        CloseFd(inPipe[1]);
      }
    }
    pollfd fds[3];
    int count = 0;
    int* owners[3];
    for (int* fd : {&outPipe[0], &errPipe[0]}) {
      if (*fd < 0) continue;
      fds[count] = {*fd, POLLIN, 0};
      owners[count++] = fd;
    }
    if (inPipe[1] >= 0) {
      fds[count] = {inPipe[1], POLLOUT, 0};
      owners[count++] = &inPipe[1];
    }
    if (::poll(fds, static_cast<nfds_t>(count), 1000) < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (&fd == &inPipe[1]) {
        // May take only part: of 100000 pending bytes 65536 may go now, and the next round offers
        // the other 34464.
        const ssize_t wrote = ::write(fd, pending.data() + sent, pending.size() - sent);
        if (wrote > 0) {
          sent += static_cast<std::size_t>(wrote);
        } else if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
          inputDone = true;  // the child closed its input early
          CloseFd(inPipe[1]);
        }
        continue;
      }
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        (&fd == &outPipe[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        CloseFd(fd);
      }
    }
  }
  // A child may close both outputs and still read its input; without this end of input the wait
  // below might not return.
  CloseFd(inPipe[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Signal 9 gives 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace quillet::testing
