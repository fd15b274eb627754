// SPDX-License-Identifier: GPL-3.0-or-later
// The one spawner: what the child holds, how it ends when told or out of time, and what a
// program that cannot start says.
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "temp_folder.h"

namespace quillet::platform {
namespace {

using namespace std::chrono_literals;

// The child's open descriptors and what each one is, as /proc shows them.
std::map<int, std::string> ChildDescriptors(pid_t pid) {
  std::map<int, std::string> fds;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code ignored;
    fds[std::stoi(entry.path().filename().string())] =
        std::filesystem::read_symlink(entry.path(), ignored).string();
  }
  return fds;
}

std::string WhatIs(int fd) {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
}

std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0)
      return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  }
  return {};
}

// A pipe whose both ends this process would hand on to any child it forks.
struct InheritablePipe {
  int fds[2] = {-1, -1};
  InheritablePipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~InheritablePipe() {
    for (int fd : fds) ::close(fd);
  }
};

TEST(SpawnTest, TheChildHoldsExactlyTheDescriptorsItIsGiven) {
  InheritablePipe first;
  InheritablePipe second;
  const int readEnd = first.fds[0];
  const int writeEnd = second.fds[1];
  struct Case {
    const char* what;
    std::vector<ChildFd> fds;
    std::map<int, std::string> expected;
  };
  const Case cases[] = {
      {"nothing named: the standard three on /dev/null",
       {},
       {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}}},
      {"an extra one at a fixed number",
       {{1, writeEnd}, {4, readEnd}},
       {{0, "/dev/null"}, {1, WhatIs(writeEnd)}, {2, "/dev/null"}, {4, WhatIs(readEnd)}}},
      // Each one's number is the other's source: placing one must not overwrite the other.
      {"two swapped",
       {{readEnd, writeEnd}, {writeEnd, readEnd}},
       {{0, "/dev/null"},
        {1, "/dev/null"},
        {2, "/dev/null"},
        {readEnd, WhatIs(writeEnd)},
        {writeEnd, WhatIs(readEnd)}}},
      {"one source at two numbers",
       {{1, writeEnd}, {2, writeEnd}},
       {{0, "/dev/null"}, {1, WhatIs(writeEnd)}, {2, WhatIs(writeEnd)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpawnRequest request;
    request.argv = {"sleep", "600"};
    request.fds = c.fds;
    SpawnedProcess child = Spawn(request);
    ASSERT_TRUE(child.Started()) << child.StartError();
    // Spawn returns once the program runs: what it holds now is what it was given.
    EXPECT_EQ(ChildDescriptors(child.Pid()), c.expected);
    child.Cancel();
    child.Reap();
  }
}

TEST(SpawnTest, TheChildStartsWithNoneOfOurSignalStateAndWhereItWasAsked) {
  // What a window may have set up: blocked and ignored signals a program must not inherit.
  sigset_t blocked;
  sigset_t before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previous), 0);

  struct Case {
    ProcessGroup group;
    bool ownGroup;
    bool ownSession;
  };
  const Case cases[] = {{ProcessGroup::kInherited, false, false},
                        {ProcessGroup::kOwnGroup, true, false},
                        {ProcessGroup::kOwnSession, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.group));
    SpawnRequest request;
    request.argv = {"sleep", "600"};
    request.group = c.group;
    SpawnedProcess child = Spawn(request);
    ASSERT_TRUE(child.Started()) << child.StartError();
    EXPECT_EQ(StatusField(child.Pid(), "SigBlk"), "0000000000000000");
    EXPECT_EQ(StatusField(child.Pid(), "SigIgn"), "0000000000000000");
    EXPECT_EQ(getpgid(child.Pid()) == child.Pid(), c.ownGroup);
    EXPECT_EQ(getsid(child.Pid()) == child.Pid(), c.ownSession);
    child.Cancel();
    child.Reap();
  }
  sigaction(SIGUSR2, &previous, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(SpawnTest, TheEnvironmentGetsTheAdditionsAndTheReplacements) {
  setenv("QUILLET_SPAWN_KEPT", "ours", 1);
  setenv("QUILLET_SPAWN_REPLACED", "ours", 1);
  InheritablePipe out;
  SpawnRequest request;
  request.argv = {"printenv", "QUILLET_SPAWN_KEPT", "QUILLET_SPAWN_REPLACED", "QUILLET_SPAWN_NEW"};
  request.fds = {{1, out.fds[1]}};
  request.environment = {"QUILLET_SPAWN_REPLACED=theirs", "QUILLET_SPAWN_NEW=new"};
  SpawnedProcess child = Spawn(request);
  ASSERT_TRUE(child.Started()) << child.StartError();
  ::close(out.fds[1]);
  out.fds[1] = -1;
  std::string printed;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(out.fds[0], buffer, sizeof buffer)) > 0) printed.append(buffer, got);
  EXPECT_EQ(printed, "ours\ntheirs\nnew\n");
  EXPECT_EQ(child.Reap(), 0);
  unsetenv("QUILLET_SPAWN_KEPT");
  unsetenv("QUILLET_SPAWN_REPLACED");
}

// How a program that would not end by itself ends: the time limit and a cancel both ask
// gently first; one that does not listen is killed after the grace, one held stopped is
// woken to hear it.
TEST(SpawnTest, ACancelOrTheTimeLimitEndsItGentlyThenFirmly) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::chrono::milliseconds timeLimit;
    std::chrono::milliseconds grace;
    bool stopFirst;
    int endingSignal;
  };
  // The shell sets SIGTERM to be ignored and hands that on to the sleep it becomes.
  const std::vector<std::string> deaf = {"sh", "-c", "trap '' TERM; exec sleep 600"};
  const std::vector<std::string> plain = {"sleep", "600"};
  const Case cases[] = {
      {"cancel, listening", plain, 0ms, 10s, false, SIGTERM},
      {"cancel, held stopped", plain, 0ms, 10s, true, SIGTERM},
      {"cancel, deaf", deaf, 0ms, 200ms, false, SIGKILL},
      {"cancel without grace", plain, 0ms, 0ms, false, SIGKILL},
      {"time limit, listening", plain, 200ms, 10s, false, SIGTERM},
      {"time limit, deaf", deaf, 200ms, 200ms, false, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpawnRequest request;
    request.argv = c.argv;
    request.timeLimit = c.timeLimit;
    request.grace = c.grace;
    SpawnedProcess child = Spawn(request);
    ASSERT_TRUE(child.Started()) << child.StartError();
    if (c.argv == deaf) {
      // The trap is set once the shell has become sleep.
      for (int i = 0; i < 2000 && StatusField(child.Pid(), "Name") != "sleep"; ++i) usleep(1000);
    }
    if (c.stopFirst) {
      child.Signal(SIGSTOP);
      for (int i = 0; i < 2000 && StatusField(child.Pid(), "State")[0] != 'T'; ++i) usleep(1000);
    }
    const bool limited = c.timeLimit.count() > 0;
    if (!limited) child.Cancel();
    const int status = child.Reap();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.endingSignal);
    EXPECT_EQ(child.ExitStatus(), 128 + c.endingSignal);
    EXPECT_TRUE(child.Cancelled());
    EXPECT_EQ(child.TimedOut(), limited);
  }
}

TEST(SpawnTest, AProgramWithinItsLimitsEndsAsItChooses) {
  SpawnRequest request;
  request.argv = {"sh", "-c", "exit 3"};
  request.timeLimit = 60s;
  SpawnedProcess child = Spawn(request);
  ASSERT_TRUE(child.Started()) << child.StartError();
  const int status = child.Reap();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(child.ExitStatus(), 3);
  EXPECT_FALSE(child.TimedOut());
  EXPECT_FALSE(child.Cancelled());
}

TEST(SpawnTest, AProgramThatCannotStartSaysWhy) {
  testing::TempFolder temp;
  const std::string notExecutable = temp.Write("plain-file", "#!/bin/sh\nexit 0\n");
  ::chmod(notExecutable.c_str(), 0600);
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::string says;
  };
  const Case cases[] = {
      {{}, {}, "no program given"},
      {{temp.File("missing")}, {}, "cannot start " + temp.File("missing") + ": No such file"},
      {{notExecutable}, {}, "Permission denied"},
      {{"quillet-no-such-program"}, {"PATH=" + temp.path()}, "No such file"},
  };
  for (const Case& c : cases) {
    SpawnRequest request;
    request.argv = c.argv;
    request.environment = c.environment;
    SpawnedProcess child = Spawn(request);
    EXPECT_FALSE(child.Started());
    EXPECT_EQ(child.Pid(), -1);
    EXPECT_NE(child.StartError().find(c.says), std::string::npos) << child.StartError();
  }
}

TEST(SpawnTest, AHandleLeftBehindEndsItsProgramUnlessReleased) {
  pid_t ended = -1;
  {
    SpawnRequest request;
    request.argv = {"sleep", "600"};
    SpawnedProcess child = Spawn(request);
    ASSERT_TRUE(child.Started()) << child.StartError();
    ended = child.Pid();
  }
  // Reaped, so the number names no child of ours any more.
  EXPECT_EQ(waitpid(ended, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  SpawnRequest request;
  request.argv = {"sleep", "600"};
  SpawnedProcess child = Spawn(request);
  ASSERT_TRUE(child.Started()) << child.StartError();
  const pid_t released = child.Pid();
  child.Release();
  EXPECT_EQ(waitpid(released, nullptr, WNOHANG), 0);  // still running, ours to end
  kill(released, SIGKILL);
  EXPECT_EQ(waitpid(released, nullptr, 0), released);
}

}  // namespace
}  // namespace quillet::platform
