// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/message_pump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillet {

MessagePipe::MessagePipe() {
  int fds[2];
  // Close-on-exec at both ends: only the tools get the write end, placed there on purpose
  // by the runner; a shutdown command or a viewer the window starts gets neither.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readFd_ = fds[0];
  writeFd_ = fds[1];
}

MessagePipe::~MessagePipe() {
  if (readFd_ >= 0) close(readFd_);
  if (writeFd_ >= 0) close(writeFd_);
}

std::uint32_t MessagePipe::WindowHandle() const { return static_cast<std::uint32_t>(writeFd_); }

bool MessagePipe::Take(PostedMessage& record) {
  if (readFd_ < 0) return false;
  ssize_t got;
  do {
    got = read(readFd_, &record, sizeof record);
  } while (got < 0 && errno == EINTR);
  // Every writer writes whole records atomically, so the pipe never holds a partial one.
  return got == static_cast<ssize_t>(sizeof record);
}

void MessagePump::SetHandler(std::uint32_t message, Handler handler) {
  handlers_[message] = std::move(handler);
}

void MessagePump::Wait(std::vector<pollfd>& watched, int sliceMs) {
  bool everyOneThere = pipe_.IsOpen();
  for (const pollfd& entry : watched) everyOneThere = everyOneThere && entry.fd >= 0;
  // Only what cannot wake the poll by itself needs the slice.
  const int timeout = everyOneThere && !roundHook_ ? -1 : sliceMs;
  watched.push_back({pipe_.ReadFd(), POLLIN, 0});
  // poll() skips a negative descriptor; EINTR is a round like any other.
  poll(watched.data(), watched.size(), timeout);
  watched.pop_back();
}

void MessagePump::PumpMessages() {
  DispatchPosted();
  if (roundHook_) roundHook_();
}

void MessagePump::DispatchPosted() {
  PostedMessage record;
  while (pipe_.Take(record)) {
    auto it = handlers_.find(record.message);
    if (it == handlers_.end() || !it->second) continue;  // nobody listens: dropped
    // A copy, so a handler that replaces handlers cannot pull the function out from under
    // its own call.
    Handler handler = it->second;
    handler(record.wParam, record.lParam);
  }
}

}  // namespace quillet
