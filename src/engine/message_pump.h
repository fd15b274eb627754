// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message queue: a pipe whose write end is the handle that tools and the player inherit
// and post to, and the pump that dispatches what arrived to its handlers.
#include <poll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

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

  explicit MessagePump(MessagePipe& pipe) : pipe_(pipe) {}

  void SetHandler(std::uint32_t message, Handler handler);
  // Runs after every round of a wait, for an owner with requests of its own to look at
  // between the tools' reports (the command line's stop signals). With one set, waits wake
  // at least once a slice; without, they sleep until something is ready.
  void SetRoundHook(std::function<void()> hook) { roundHook_ = std::move(hook); }
  // Sleeps until one of `watched` or the pipe is ready (a missing descriptor, or a round
  // hook, bounds the sleep to `sliceMs`). Fills in each entry's revents.
  void Wait(std::vector<pollfd>& watched, int sliceMs);
  // Dispatches every record waiting in the pipe, then runs the round hook.
  void PumpMessages();
  // Dispatches only the records waiting in the pipe.
  void DispatchPosted();
  MessagePipe& Pipe() { return pipe_; }

 private:
  MessagePipe& pipe_;
  std::map<std::uint32_t, Handler> handlers_;
  std::function<void()> roundHook_;
};

}  // namespace quillet
