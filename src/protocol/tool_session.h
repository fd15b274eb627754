// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tool's side of the status record: open it by the name after -sfm, report progress to the
// window, watch for a cancel request, and leave the outcome.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "protocol/status_block.h"

namespace quillet::tools {

class ToolSession {
 public:
  // False, with the reason in `error`, when the record cannot be opened; the tool can then
  // write no outcome and should exit non-zero after logging why.
  bool Open(const std::string& regionName, std::string& error);

  // Posts WM_TOOL_PROGRESS to the window; a full queue drops the report.
  void PostProgress(std::uint32_t kind, std::int64_t value) const;
  // The user's Stop, the window gone (its process ended: nobody is left to wait for the
  // outcome, so the run stops as for Stop), or a stop signal (RequestStop).
  bool CancelRequested() const;
  // Safe in a signal handler: every session of this process reports a cancel from now on.
  static void RequestStop();
  static bool StopRequested();
  bool WindowGone() const;
  int CpuUsage() const;  // 0 full speed, 1 about 85%, 2 about 70%
  // Writes the outcome. When the window is gone, nobody will read it or close the record,
  // so the record's name is removed here.
  void SetResult(int code);
  StatusBlock& Block() const { return *block_; }

 private:
  StatusBlock* block_ = nullptr;
  std::string regionName_;
  pid_t parent_ = -1;  // the window's process, as it was when the tool started
};

// The tools' arguments after -sfm NAME: returns NAME, or empty when absent.
std::string RegionNameArgument(int argc, char** argv);

}  // namespace quillet::tools
