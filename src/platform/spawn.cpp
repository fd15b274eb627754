// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;

namespace quillet::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Without a pidfd a waiting caller looks this often.
constexpr int kLookMs = 50;

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('=') + 1);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
      return std::string_view(e).substr(0, name.size()) == name;
    });
    if (!replaced) merged.emplace_back(text);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The file that exec runs for `name`: itself when it holds a '/', else the first executable
// of that name on the PATH of `env`. Looked up before fork: the child may only make
// async-signal-safe calls.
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

// Closes first..last; without close_range (older kernels) one by one up to `limit`.
void CloseRange(unsigned first, unsigned last, unsigned limit) {
  if (first > last) return;
  if (::syscall(SYS_close_range, first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= std::min(last, limit); ++fd) ::close(static_cast<int>(fd));
}

// Everything the child does between fork and exec: async-signal-safe calls only, on what
// the parent prepared. Writes errno to `report` and ends when a step fails.
[[noreturn]] void BecomeChild(const SpawnRequest& request, pid_t parent, const char* program,
                              char* const* argv, char* const* env, const int* numbers,
                              const int* sources, int* copies, std::size_t count, int maxNumber,
                              int report, int fdLimit) {
  auto fail = [&report]() {
    const int error = errno;
    ssize_t ignored = ::write(report, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  };
  if (request.endsWithStarter) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the starter is gone already
  }
  if (request.group == ProcessGroup::kOwnSession && ::setsid() < 0) fail();
  if (request.group == ProcessGroup::kOwnGroup && ::setpgid(0, 0) < 0) fail();
  // None of our handlers, ignored signals or blocked ones: the parent blocked every signal
  // across fork, so none can run one of our handlers in here first.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (signalNumber != SIGKILL && signalNumber != SIGSTOP) {
      ::sigaction(signalNumber, &plain, nullptr);
    }
  }
  // Every source is copied above the numbers the child gets, so that placing one cannot
  // overwrite another still to be placed; the report pipe goes first, below the copies.
  const int base = maxNumber + 1;
  const int kept = ::fcntl(report, F_DUPFD_CLOEXEC, base);
  if (kept < 0) fail();
  report = kept;
  for (std::size_t i = 0; i < count; ++i) {
    copies[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, base);
    if (copies[i] < 0) fail();
  }
  for (int fd = 0; fd <= maxNumber; ++fd) {
    if (std::find(numbers, numbers + count, fd) == numbers + count) ::close(fd);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (::dup2(copies[i], numbers[i]) < 0) fail();
  }
  const auto limit = static_cast<unsigned>(fdLimit);
  if (report > base)
    CloseRange(static_cast<unsigned>(base), static_cast<unsigned>(report - 1), limit);
  CloseRange(static_cast<unsigned>(report + 1), ~0u, limit);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, env);
  fail();
  ::_exit(127);
}

}  // namespace

SpawnedProcess::SpawnedProcess(SpawnedProcess&& other) noexcept { *this = std::move(other); }

SpawnedProcess& SpawnedProcess::operator=(SpawnedProcess&& other) noexcept {
  if (this == &other) return *this;
  Close();
  pid_ = std::exchange(other.pid_, -1);
  pidFd_ = std::exchange(other.pidFd_, -1);
  waitStatus_ = std::exchange(other.waitStatus_, -1);
  ended_ = std::exchange(other.ended_, false);
  startError_ = std::move(other.startError_);
  deadline_ = other.deadline_;
  killAt_ = other.killAt_;
  grace_ = other.grace_;
  cancelled_ = other.cancelled_;
  timedOut_ = other.timedOut_;
  killed_ = other.killed_;
  return *this;
}

SpawnedProcess::~SpawnedProcess() { Close(); }

void SpawnedProcess::Close() {
  if (pid_ > 0 && !ended_) {
    // A stopped program could never be reaped.
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
  }
  if (pidFd_ >= 0) ::close(pidFd_);
  pid_ = -1;
  pidFd_ = -1;
}

void SpawnedProcess::Release() {
  if (pidFd_ >= 0) ::close(pidFd_);
  pidFd_ = -1;
  pid_ = -1;
}

void SpawnedProcess::Signal(int signalNumber) const {
  if (pid_ > 0 && !ended_) ::kill(pid_, signalNumber);
}

void SpawnedProcess::Cancel() {
  if (pid_ <= 0 || ended_ || cancelled_) return;
  cancelled_ = true;
  if (grace_.count() <= 0) {
    ::kill(pid_, SIGKILL);
    killed_ = true;
    return;
  }
  ::kill(pid_, SIGCONT);  // a stopped program would not see the SIGTERM
  ::kill(pid_, SIGTERM);
  killAt_ = Clock::now() + grace_;
}

int SpawnedProcess::Tend() {
  if (pid_ <= 0 || ended_) return -1;
  const auto now = Clock::now();
  if (!cancelled_ && deadline_ != Clock::time_point{} && now >= deadline_) {
    timedOut_ = true;
    Cancel();
  }
  if (cancelled_ && !killed_ && now >= killAt_) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    killed_ = true;
  }
  Clock::time_point next{};
  if (!cancelled_ && deadline_ != Clock::time_point{}) next = deadline_;
  if (cancelled_ && !killed_) next = killAt_;
  if (next == Clock::time_point{}) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

bool SpawnedProcess::TryReap() {
  if (pid_ <= 0) return false;
  if (ended_) return true;
  int status = 0;
  pid_t reaped;
  while ((reaped = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
  if (reaped == pid_) {
    waitStatus_ = status;
    ended_ = true;
  } else if (reaped < 0) {
    ended_ = true;  // ECHILD: someone else reaped it; how it ended is not known
  }
  return ended_;
}

int SpawnedProcess::Reap() {
  while (!TryReap()) {
    if (pid_ <= 0) return -1;
    int timeout = Tend();
    if (pidFd_ < 0) timeout = timeout < 0 ? kLookMs : std::min(timeout, kLookMs);
    pollfd end{pidFd_, POLLIN, 0};
    ::poll(&end, 1, timeout);
  }
  return waitStatus_;
}

int SpawnedProcess::ExitStatus() const {
  if (waitStatus_ < 0) return -1;
  if (WIFEXITED(waitStatus_)) return WEXITSTATUS(waitStatus_);
  return WIFSIGNALED(waitStatus_) ? 128 + WTERMSIG(waitStatus_) : -1;
}

SpawnedProcess Spawn(const SpawnRequest& request) {
  SpawnedProcess process;
  if (request.argv.empty()) {
    process.startError_ = "no program given";
    return process;
  }
  std::vector<std::string> args = request.argv;
  std::vector<std::string> env = MergedEnvironment(request.environment);
  const std::string program = FindProgram(args[0], env);
  if (program.empty()) {
    process.startError_ = "cannot start " + args[0] + ": " + std::strerror(ENOENT);
    return process;
  }
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) {
    process.startError_ = std::string("cannot open /dev/null: ") + std::strerror(errno);
    return process;
  }
  // The child's descriptors: 0, 1 and 2 on /dev/null unless the request names them.
  std::vector<int> numbers;
  std::vector<int> sources;
  for (int standard = 0; standard <= 2; ++standard) {
    const bool named = std::any_of(request.fds.begin(), request.fds.end(),
                                   [&](const ChildFd& fd) { return fd.number == standard; });
    if (!named) {
      numbers.push_back(standard);
      sources.push_back(devNull);
    }
  }
  for (const ChildFd& fd : request.fds) {
    numbers.push_back(fd.number);
    sources.push_back(fd.from >= 0 ? fd.from : devNull);
  }
  std::vector<int> copies(numbers.size(), -1);
  const int maxNumber = *std::max_element(numbers.begin(), numbers.end());
  rlimit limit{};
  const int fdLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < (1u << 20)
                          ? static_cast<int>(limit.rlim_cur)
                          : (1 << 20);
  int report[2];  // the child's exec error; closed unwritten by a successful exec
  if (::pipe2(report, O_CLOEXEC) != 0) {
    process.startError_ = std::strerror(errno);
    ::close(devNull);
    return process;
  }
  auto argPointers = Pointers(args);
  auto envPointers = Pointers(env);
  const pid_t parent = ::getpid();

  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    BecomeChild(request, parent, program.c_str(), argPointers.data(), envPointers.data(),
                numbers.data(), sources.data(), copies.data(), numbers.size(), maxNumber, report[1],
                fdLimit);
  }
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(report[1]);
  ::close(devNull);
  int childError = pid < 0 ? forkError : 0;
  if (pid > 0) {
    ssize_t got;
    while ((got = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {}
    if (got <= 0) childError = 0;
  }
  ::close(report[0]);
  if (childError != 0) {
    process.startError_ = "cannot start " + args[0] + ": " + std::strerror(childError);
    if (pid > 0) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    return process;
  }
  process.pid_ = pid;
  // Close-on-exec by itself: no later child gets it.
  process.pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  process.grace_ = request.grace;
  if (request.timeLimit.count() > 0) process.deadline_ = Clock::now() + request.timeLimit;
  return process;
}

}  // namespace quillet::platform
