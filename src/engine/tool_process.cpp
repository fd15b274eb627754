// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tool_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "protocol/posted_message.h"

namespace quillet {
namespace {

// A fresh log, close-on-exec here: the child gets it as 1 and 2 only.
int OpenLog(const std::string& path) {
  if (path.empty()) return -1;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

ToolProcess::~ToolProcess() {
  if (process_.Started() && !finished_) Finish();
  if (resultFd_ >= 0) ::close(resultFd_);
}

bool ToolProcess::Start(const std::vector<std::string>& args, const std::string& logPath,
                        int messageFd) {
  if (messageFd < 0) {
    ownPipe_ = std::make_unique<MessagePipe>();
    if (!ownPipe_->IsOpen()) return false;
    messageFd = ownPipe_->WriteFd();
  }
  int result[2];
  if (::pipe2(result, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // The tool writes one short line once: a pipe holds it whole until it is read.
  const int logFd = OpenLog(logPath);
  logPath_ = logFd >= 0 ? logPath : std::string();

  platform::SpawnRequest request;
  request.argv = args;
  // Its own session keeps terminal signals (Ctrl+C in a launching terminal) away from it.
  request.group = platform::ProcessGroup::kOwnSession;
  if (logFd >= 0) request.fds = {{1, logFd}, {2, logFd}};
  request.fds.push_back({static_cast<int>(kToolPipeDescriptor), messageFd});
  request.fds.push_back({kToolResultDescriptor, result[1]});
  request.environment = {std::string(kToolResultVariable) + "=" +
                         std::to_string(kToolResultDescriptor)};
  process_ = platform::Spawn(request);
  ::close(result[1]);
  if (logFd >= 0) ::close(logFd);
  if (!process_.Started()) {
    ::close(result[0]);
    if (!logPath_.empty()) ::unlink(logPath_.c_str());
    logPath_.clear();
    return false;
  }
  resultFd_ = result[0];
  pid_ = process_.Pid();
  return true;
}

void ToolProcess::HandOnProgress(
    const std::function<void(std::uint32_t, std::uint32_t, std::int64_t)>& take) {
  if (!ownPipe_) return;
  PostedMessage record;
  while (ownPipe_->Take(record)) take(record.message, record.wParam, record.lParam);
}

void ToolProcess::ReadResult() {
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(resultFd_, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) resultText_.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(resultFd_);
  resultFd_ = -1;
  // Only the first line counts: a tool writes one.
  const std::string first = resultText_.substr(0, resultText_.find('\n'));
  if (auto line = ReadResultLine(first)) {
    end_.line = std::move(*line);
    end_.wroteLine = true;
  }
}

bool ToolProcess::TryFinish() {
  if (finished_) return true;
  if (!process_.Started() || !process_.TryReap()) return false;
  end_.waitStatus = process_.WaitStatus();
  // Written before the exit: in the pipe by now, and nothing more will come.
  ReadResult();
  finished_ = true;
  return true;
}

void ToolProcess::Forget() {
  if (!TryFinish()) process_.Release();
  finished_ = true;
}

void ToolProcess::Finish() {
  if (!process_.Started() || finished_) return;
  process_.Reap();
  TryFinish();
}

}  // namespace quillet
