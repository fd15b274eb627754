// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for an outside program (ffmpeg, vcdxbuild) on a test's PATH and misbehaves the
// way the environment variable FAULT_<name it was started as> says:
//
//   nospace          writes a little of its output (the last argument), says "No space left
//                    on device" as ffmpeg and vcdxbuild do, and fails
//   fail-once:PATH   fails the first time (PATH does not exist yet; it is made), then runs
//                    the real program
//   slow             waits half a second, then runs the real program (time to be killed)
//   anything else    runs the real program
//
// The real program is FAULT_REAL_<name>.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

[[noreturn]] void RunReal(const std::string& name, char** argv) {
  const char* real = std::getenv(("FAULT_REAL_" + name).c_str());
  if (real == nullptr) {
    std::fprintf(stderr, "%s: no real program to run\n", name.c_str());
    std::exit(1);
  }
  ::execv(real, argv);
  std::fprintf(stderr, "%s: cannot run %s: %s\n", name.c_str(), real, std::strerror(errno));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = argv[0];
  name = name.substr(name.find_last_of('/') + 1);
  const char* mode = std::getenv(("FAULT_" + name).c_str());
  const std::string how = mode ? mode : "";
  if (how == "nospace") {
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    if (!last.empty() && last[0] != '-') {
      const int fd = ::open(last.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        const std::string part(1000, 'x');
        ssize_t ignored = ::write(fd, part.data(), part.size());
        (void)ignored;
        ::close(fd);
      }
    }
    std::fprintf(stderr, "%s: No space left on device\n", last.c_str());
    return 1;
  }
  if (how.rfind("fail-once:", 0) == 0) {
    const std::string marker = how.substr(10);
    if (::access(marker.c_str(), F_OK) != 0) {
      const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) ::close(fd);
      std::fprintf(stderr, "%s: error writing the image (it failed this once)\n", name.c_str());
      return 1;
    }
  }
  if (how == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(500));
  RunReal(name, argv);
}
