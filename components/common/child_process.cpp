// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process_end.h"

namespace quillet::tools {

// Runs one child with its standard output and error on two pipes and cuts what arrives into lines.
// Start fills fds_, Poll reads from them into pending_ and has Drain hand on whole lines, and a
// stream's slot goes back to -1 at its end, so two empty slots end the polling. Wait belongs after
// that or after a kill, since a child blocked on a full pipe would not exit.
ChildProcess::~ChildProcess() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment, std::string& error,
                         std::chrono::milliseconds timeLimit) {
  int out[2];
  int err[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile; a stray copy of a
  // write end would hold back the end of output that Poll waits for.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  platform::SpawnRequest request;
  request.argv = argv;
  request.fds = {{1, out[1]}, {2, err[1]}};
  request.fds.insert(request.fds.end(), handedOn_.begin(), handedOn_.end());
  request.environment = extraEnvironment;
  request.timeLimit = timeLimit;
  request.grace = kStopGrace;
  // The helper dies with the tool, even while a CPU share holds it stopped: a tool killed
  // outright must not leave it running, or stopped for ever.
  request.endsWithStarter = true;
  // Both write ends are given up right after the spawn, whether it worked or not: while this
  // process held one, read would never return 0.
  process_ = platform::Spawn(request);
  ::close(out[1]);
  ::close(err[1]);
  if (!process_.Started()) {
    error = argv.empty() ? "nothing to start" : process_.StartError();
    ::close(out[0]);
    ::close(err[0]);
    return false;
  }
  fds_[0] = out[0];
  fds_[1] = err[0];
  return true;
}

void ChildProcess::Drain(int index, bool atEnd, const LineHandler& onLine) {
  std::string& pending = pending_[index];
  std::size_t start = 0;
  // Empty lines are skipped, which also makes "\r\n" one ending: from "ab\r\ncd" the handler gets
  // "ab", and "cd" waits in pending for its rest.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (pending[i] == '\n' || pending[i] == '\r') {
      if (i > start) onLine(index == 0 ? kStdout : kStderr, std::string_view(pending).substr(start, i - start));
      start = i + 1;
    }
  }
  pending.erase(0, start);
  if (atEnd && !pending.empty()) {
    onLine(index == 0 ? kStdout : kStderr, pending);
    pending.clear();
  }
}

bool ChildProcess::Poll(int timeoutMs, const LineHandler& onLine) {
  pollfd watched[2];
  int count = 0;
  int indexOf[2];
  for (int i = 0; i < 2; ++i) {
    if (fds_[i] >= 0) {
      watched[count] = {fds_[i], POLLIN, 0};
      indexOf[count++] = i;
    }
  }
  if (count == 0) return false;
  const int due = process_.Tend();
  if (due >= 0 && due < timeoutMs) timeoutMs = due;
  // A timeout or an interrupted wait is not the end of the output, so the caller is told to go on.
  if (::poll(watched, count, timeoutMs) <= 0) return true;
  for (int k = 0; k < count; ++k) {
    if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const int i = indexOf[k];
    char buffer[8192];
    // One read per ready stream: the pipes are blocking, so a second read could hang with nothing
    // left to fetch.
    const ssize_t got = ::read(fds_[i], buffer, sizeof buffer);
    if (got > 0) {
      pending_[i].append(buffer, static_cast<std::size_t>(got));
      Drain(i, false, onLine);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      Drain(i, true, onLine);
      ::close(fds_[i]);
      fds_[i] = -1;
    }
  }
  return fds_[0] >= 0 || fds_[1] >= 0;
}

void ChildProcess::Signal(int signalNumber) { process_.Signal(signalNumber); }

int ChildProcess::Wait() {
  if (!process_.Started()) return -1;
  process_.Signal(SIGCONT);  // a stopped process could never be reaped
  process_.Reap();
  // Someone else reaped it: how it ended is not known.
  return process_.WaitStatus() < 0 ? 127 : process_.ExitStatus();
}

std::string ChildProcess::EndText() const {
  if (process_.WaitStatus() >= 0) return platform::ProcessEndText(process_.WaitStatus());
  return process_.Ended() ? platform::ExitStatusText(127) : "has not ended";
}

}  // namespace quillet::tools
