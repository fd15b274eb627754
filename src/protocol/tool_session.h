// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tool's side of the status record: open it by the name after -sfm, report progress to the
// window, watch for a cancel request, and leave the outcome, in the record and on the result
// channel (protocol/tool_result.h).
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "protocol/status_block.h"
#include "protocol/tool_result.h"

namespace quillet::tools {

class ToolSession {
 public:
  // Takes the result channel the runner named in the environment, out of reach of the
  // helpers the tool starts (and out of their environment).
  ToolSession();
  ~ToolSession();
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;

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
  // What the result line says besides the outcome: a file made (under the name it got), why
  // the run failed (else the tool frame gives the tool's last words), why the exact cut
  // cannot be done.
  void AddFile(const std::string& path) { line_.files.push_back(path); }
  void SetReason(const std::string& reason) { line_.reason = Shortened(reason); }
  const std::string& Reason() const { return line_.reason; }
  void SetExactCutUnavailable(const std::string& why) {
    line_.exactCutUnavailable = Shortened(why);
  }
  // Safe from any thread: a write failed for `errorNumber` (errno); a full disk or quota
  // makes the result say that a run again may pass.
  static void NoteWriteFailure(int errorNumber);
  static bool DiskFullNoted();
  // Writes the outcome: into the record (when it was opened) and as the result line. When the
  // window is gone, nobody will read it or close the record, so the record's name is removed
  // here.
  void SetResult(int code);
  StatusBlock& Block() const { return *block_; }

 private:
  StatusBlock* block_ = nullptr;
  int resultFd_ = -1;  // the result channel; -1 without one
  ToolResultLine line_;
  std::string regionName_;
  pid_t parent_ = -1;  // the window's process, as it was when the tool started
};

// The tools' arguments after -sfm NAME: returns NAME, or empty when absent.
std::string RegionNameArgument(int argc, char** argv);

}  // namespace quillet::tools
