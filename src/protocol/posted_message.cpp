// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/posted_message.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillet {

bool PostWindowMessage(std::uint32_t windowHandle, std::uint32_t message, std::uint32_t wParam,
                       std::int64_t lParam) {
  const int fd = static_cast<int>(windowHandle);
  // Only a pipe can be a window. A stale or zero handle from the record (0, or 1 and 2,
  // which are the tool's log) must not get binary records written into some other file.
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return false;

  const PostedMessage record{message, wParam, lParam};
  ssize_t written;
  do {
    written = write(fd, &record, sizeof record);
  } while (written < 0 && errno == EINTR);
  // The write end is non-blocking and a record is smaller than PIPE_BUF, so the write is
  // all or nothing: a full pipe gives EAGAIN and the report is simply lost.
  return written == static_cast<ssize_t>(sizeof record);
}

}  // namespace quillet
