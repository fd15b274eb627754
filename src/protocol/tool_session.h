#pragma once
// A tool's side of the status record: open it by the name after -sfm, report progress to the
// window, watch for a cancel request, and leave the outcome.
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
  bool CancelRequested() const;
  int CpuUsage() const;  // 0 full speed, 1 about 85%, 2 about 70%
  void SetResult(int code);
  StatusBlock& Block() const { return *block_; }

 private:
  StatusBlock* block_ = nullptr;
};

// The tools' arguments after -sfm NAME: returns NAME, or empty when absent.
std::string RegionNameArgument(int argc, char** argv);

}  // namespace quillet::tools
