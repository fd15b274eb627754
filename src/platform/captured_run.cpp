// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/captured_run.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/spawn.h"

namespace quillet::platform {

namespace {

// Spawns a program with a pipe on each output, polls both until they close, then reaps it. Reading
// them together keeps the program from blocking on one full pipe while the other is awaited. The
// write ends must be closed here after Spawn, or the reads would never meet the end of the output.
constexpr int kStopCheckMs = 100;

}  // namespace

CapturedRun RunCaptured(const std::vector<std::string>& argv, std::size_t maxBytes,
                        const RunLimits& limits) {
  CapturedRun run;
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
  SpawnRequest request;
  request.argv = argv;
  request.fds = {{1, out[1]}, {2, err[1]}};
  request.timeLimit = limits.timeLimit;
  request.grace = std::chrono::milliseconds(0);  // what it printed so far is all there is
  SpawnedProcess child = Spawn(request);
  ::close(out[1]);
  ::close(err[1]);
  if (!child.Started()) {
    run.startError = child.StartError();
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  run.started = true;
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&run.out, &run.err};
  char buffer[65536];
  while (fds[0] >= 0 || fds[1] >= 0) {
    // Either limit kills it; its outputs close with it, which ends this loop.
    if (!child.Cancelled() && limits.stop && limits.stop()) {
      run.stopped = true;
      child.Cancel();
    }
    const int due = child.Tend();
    pollfd watched[2];
    int which[2];
    int count = 0;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] >= 0) {
        watched[count] = {fds[i], POLLIN, 0};
        which[count++] = i;
      }
    }
    // A negative `due` means no timeout to poll. With `stop` set the wait is capped: due 250 gives
    // 100, 30 gives 30 and -1 gives 100.
    const int timeout = limits.stop ? (due < 0 ? kStopCheckMs : std::min(due, kStopCheckMs)) : due;
    if (::poll(watched, count, timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < count; ++k) {
      if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int i = which[k];
      const ssize_t got = ::read(fds[i], buffer, sizeof buffer);
      if (got > 0) {
        // Bytes past the limit are still read, then dropped, so the program does not stall on a
        // full pipe: with room for 10, a read of 4096 appends 10.
        const std::size_t room = maxBytes > sinks[i]->size() ? maxBytes - sinks[i]->size() : 0;
        sinks[i]->append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(got)));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i]);
        // Leaves this pipe out of the next poll; once both are -1 the loop ends.
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  child.Reap();
  run.timedOut = child.TimedOut();
  run.exitStatus = child.ExitStatus();
  return run;
}

}  // namespace quillet::platform
