// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process_end.h"

extern char** environ;

namespace quillet::tools {
namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& e : extra) replaced = replaced || e.compare(0, name.size() + 1, std::string(name) + "=") == 0;
    if (!replaced) merged.emplace_back(text);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The file that exec would run for `name`: itself when it holds a '/', else the first
// executable of that name on the PATH of `env`.
std::string FindProgram(const std::string& name, const std::vector<std::string>& env) {
  if (name.find('/') != std::string::npos) return name;
  std::string path = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& entry : env) {
    if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
  }
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    const std::string folder = end > begin ? path.substr(begin, end - begin) : ".";
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return {};
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && exitStatus_ < 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    Wait();
  }
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment, std::string& error) {
  if (argv.empty()) {
    error = "nothing to start";
    return false;
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(extraEnvironment);
  // Looked up here: between fork and exec only async-signal-safe calls are allowed.
  const std::string program = FindProgram(args[0], env);
  if (program.empty()) {
    error = "cannot start " + args[0] + ": " + std::strerror(ENOENT);
    return false;
  }
  int out[2];
  int err[2];
  int report[2];  // the child's exec error; closed unwritten by a successful exec
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    return false;
  }
  auto argPointers = Pointers(args);
  auto envPointers = Pointers(env);
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The helper dies with the tool, even while a CPU share holds it stopped: a tool killed
    // outright must not leave it running, or stopped for ever.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the tool is gone already
    const int devNull = ::open("/dev/null", O_RDONLY);
    int failed = devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out[1], 1) < 0 ||
                 ::dup2(err[1], 2) < 0;
    if (!failed) {
      ::execve(program.c_str(), argPointers.data(), envPointers.data());
    }
    failed = errno;
    ssize_t ignored = ::write(report[1], &failed, sizeof failed);
    (void)ignored;
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(report[1]);
  int childError = pid < 0 ? errno : 0;
  if (pid > 0) {
    ssize_t got;
    while ((got = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (got <= 0) childError = 0;
  }
  ::close(report[0]);
  if (childError != 0) {
    error = "cannot start " + args[0] + ": " + std::strerror(childError);
    ::close(out[0]);
    ::close(err[0]);
    if (pid > 0) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
    return false;
  }
  pid_ = pid;
  fds_[0] = out[0];
  fds_[1] = err[0];
  return true;
}

void ChildProcess::Drain(int index, bool atEnd, const LineHandler& onLine) {
  std::string& pending = pending_[index];
  std::size_t start = 0;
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
  if (::poll(watched, count, timeoutMs) <= 0) return true;
  for (int k = 0; k < count; ++k) {
    if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const int i = indexOf[k];
    char buffer[8192];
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

void ChildProcess::Signal(int signalNumber) {
  if (pid_ > 0 && exitStatus_ < 0) ::kill(pid_, signalNumber);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  if (exitStatus_ >= 0) return exitStatus_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return exitStatus_ = 127;
  }
  waitStatus_ = status;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitStatus_;
}

std::string ChildProcess::EndText() const {
  if (waitStatus_ >= 0) return platform::ProcessEndText(waitStatus_);
  return exitStatus_ >= 0 ? platform::ExitStatusText(exitStatus_) : "has not ended";
}

}  // namespace quillet::tools
