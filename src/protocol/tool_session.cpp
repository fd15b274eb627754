// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/tool_session.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "protocol/posted_message.h"
#include "protocol/shared_map.h"

namespace quillet::tools {

ToolSession::ToolSession() {
  const char* named = std::getenv(kToolResultVariable);
  if (named == nullptr) return;
  const std::string number = named;
  ::unsetenv(kToolResultVariable);
  if (number != std::to_string(kToolResultDescriptor)) return;
  const int flags = ::fcntl(kToolResultDescriptor, F_GETFD);
  if (flags < 0) return;
  ::fcntl(kToolResultDescriptor, F_SETFD, flags | FD_CLOEXEC);
  resultFd_ = kToolResultDescriptor;
}

ToolSession::~ToolSession() {
  if (resultFd_ >= 0) ::close(resultFd_);
}

bool ToolSession::Open(const std::string& regionName, std::string& error) {
  if (regionName.empty()) {
    error = "no status record named (-sfm NAME is missing)";
    return false;
  }
  parent_ = ::getppid();
  regionName_ = regionName;
  block_ = OpenStatusBlock(regionName);
  if (!block_) {
    error = "cannot open the status record " + SharedObjectName(regionName) + ": " +
            std::strerror(errno);
    return false;
  }
  // The window's pipe is the tool's alone: the helpers it starts (ffmpeg, vcdxbuild,
  // dvdauthor) must not hold it open or write into it.
  const int notify = static_cast<int>(block_->hwndNotify);
  if (notify > 2) {
    const int flags = ::fcntl(notify, F_GETFD);
    if (flags >= 0) ::fcntl(notify, F_SETFD, flags | FD_CLOEXEC);
  }
  return true;
}

void ToolSession::PostProgress(std::uint32_t kind, std::int64_t value) const {
  PostWindowMessage(block_->hwndNotify, WM_TOOL_PROGRESS, kind, value);
}

namespace {
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_diskFull{false};
static_assert(std::atomic<bool>::is_always_lock_free, "RequestStop runs in signal handlers");
}  // namespace

void ToolSession::RequestStop() { g_stopRequested.store(true); }
bool ToolSession::StopRequested() { return g_stopRequested.load(); }
void ToolSession::NoteWriteFailure(int errorNumber) {
  if (errorNumber == ENOSPC || errorNumber == EDQUOT) g_diskFull.store(true);
}
bool ToolSession::DiskFullNoted() { return g_diskFull.load(); }

bool ToolSession::CancelRequested() const {
  return StopRequested() || LoadShared(block_->cancelRequest) == 1 || WindowGone();
}

bool ToolSession::WindowGone() const {
  // Orphans are handed to another parent. The window also holds the only read end of its
  // message pipe, so the write end reports an error once the window has ended, even when
  // it ended before this tool looked at its parent.
  if (::getppid() != parent_) return true;
  const int notify = static_cast<int>(block_->hwndNotify);
  if (notify <= 2) return false;
  pollfd pipe{notify, 0, 0};
  return ::poll(&pipe, 1, 0) == 1 && (pipe.revents & (POLLERR | POLLNVAL)) == POLLERR;
}

int ToolSession::CpuUsage() const { return LoadShared(block_->cpuUsage); }

void ToolSession::SetResult(int code) {
  if (resultFd_ >= 0) {
    line_.result = code;
    line_.retry = code == kToolFailed && DiskFullNoted();
    const std::string text = ResultLineText(line_) + "\n";
    // One write, well below a pipe's atomic size: the runner reads it whole or not at all.
    ssize_t ignored = ::write(resultFd_, text.data(), text.size());
    (void)ignored;
    ::close(resultFd_);
    resultFd_ = -1;
  }
  if (!block_) return;
  StoreShared(block_->resultCode, code);
  if (WindowGone()) ::shm_unlink(SharedObjectName(regionName_).c_str());
}

std::string RegionNameArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-sfm") == 0) return argv[i + 1];
  }
  return {};
}

}  // namespace quillet::tools
