#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  int out[2];
  int err[2];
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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(extraEnvironment);
  auto argPointers = Pointers(args);
  auto envPointers = Pointers(env);
  const int result = ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr,
                                    argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (result != 0) {
    error = "cannot start " + args[0] + ": " + std::strerror(result);
    ::close(out[0]);
    ::close(err[0]);
    pid_ = -1;
    return false;
  }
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
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitStatus_;
}

}  // namespace quillet::tools
