// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillet::platform {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // If 40 of 100 bytes were accepted, the next pass offers the remaining 60.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, data);
  // A failed close can mean the data never reached the file.
  const bool closed = ::close(fd) == 0;
  return written && closed;
}

bool ReadWholeFile(const std::string& path, std::string& data) {
  data.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[65536];
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // close may change errno, so the read's reason is saved across it for the caller. On
      // failure, data keeps what was read before the error.
      const int reason = errno;
      ::close(fd);
      errno = reason;
      return got == 0;
    }
    data.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace quillet::platform
