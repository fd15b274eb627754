// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts a tool hidden, in its own session, and waits for it while its messages are
// dispatched.
#include <memory>
#include <string>
#include <sys/types.h>

#include "engine/job_reporter.h"
#include "engine/message_pump.h"
#include "engine/tool_process.h"

namespace quillet {

inline constexpr char kToolStartFailedText[] = "Error! Fail to load vadu.exe.";

class ToolRunner {
 public:
  // `logFolder` ends in '/': each run writes the tool's standard output and error there.
  ToolRunner(JobReporter& reporter, MessagePump& pump, std::string logFolder);
  ~ToolRunner();  // reaps a tool still running only by waiting for it; never kills it

  // 1 when the tool started; 0 after showing kToolStartFailedText (OK box, empty caption).
  int LaunchTool(const std::string& toolPath, const std::string& commandLine);
  // Returns when the last launched tool has ended, dispatching its messages as they come.
  void WaitForTool(int sliceMilliseconds);
  const std::string& LastLogPath() const { return logPath_; }

  // How the last launched tool's run ended, once waited for: its result line among it.
  const ToolEnd& LastEnd() const { return lastEnd_; }

  // Starts a tool as LaunchTool does, but with a message pipe of its own, its log at a fresh
  // path in the log folder, and no message when it cannot start; the caller waits for it.
  // False when it did not start.
  bool StartTool(const std::string& toolPath, const std::string& commandLine, ToolProcess& tool);
  // Where the logs of later runs go; ends in '/'.
  void SetLogFolder(std::string folder) { logFolder_ = std::move(folder); }

 private:
  JobReporter& reporter_;
  MessagePump& pump_;
  std::string logFolder_;
  std::string logPath_;
  std::unique_ptr<ToolProcess> tool_;  // the last launched tool
  ToolEnd lastEnd_;
};

}  // namespace quillet
