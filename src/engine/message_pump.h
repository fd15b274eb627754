// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's message queue: a pipe whose write end is the window handle that tools
// inherit and post to, and the pump that dispatches what arrived to its handlers.
#include <cstdint>
#include <functional>
#include <map>

#include "protocol/posted_message.h"

namespace quillet {

class MessagePipe {
 public:
  MessagePipe();   // opens the pipe, both ends close-on-exec
  ~MessagePipe();  // closes both ends
  MessagePipe(const MessagePipe&) = delete;
  MessagePipe& operator=(const MessagePipe&) = delete;

  bool IsOpen() const { return readFd_ >= 0; }
  // The write end's descriptor number: the handle this process posts to.
  std::uint32_t WindowHandle() const;
  int WriteFd() const { return writeFd_; }
  // The handle a tool started by the runner posts to (the runner puts the write end there).
  static std::uint32_t ToolHandle() { return kToolPipeDescriptor; }
  int ReadFd() const { return readFd_; }  // for poll()
  // Takes one whole record without blocking; false when none is waiting.
  bool Take(PostedMessage& record);

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
};

class MessagePump {
 public:
  using Handler = std::function<void(std::uint32_t wParam, std::int64_t lParam)>;

  // `processEvents` handles the window system's pending events (input, paint) without
  // waiting; a pump with no window passes nothing.
  MessagePump(std::function<void()> processEvents, MessagePipe& pipe)
      : processEvents_(std::move(processEvents)), pipe_(pipe) {}

  void SetHandler(std::uint32_t message, Handler handler);
  // Lets the window handle its own events, then dispatches every record waiting in the pipe;
  // returns when both are drained.
  void PumpMessages();
  // Dispatches only the records waiting in the pipe; for a window whose own event loop is
  // already running and has noticed the pipe.
  void DispatchPosted();
  MessagePipe& Pipe() { return pipe_; }

 private:
  std::function<void()> processEvents_;
  MessagePipe& pipe_;
  std::map<std::uint32_t, Handler> handlers_;
};

}  // namespace quillet
