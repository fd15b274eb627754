// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tool_runner.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/command_line.h"
#include "protocol/posted_message.h"

namespace quillet {
namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The argv of a tool's command line.
std::vector<std::string> ToolArguments(const std::string& toolPath,
                                       const std::string& commandLine) {
  std::vector<std::string> args{toolPath};
  for (std::string& arg : SplitCommandLine(commandLine)) args.push_back(std::move(arg));
  return args;
}

}  // namespace

ToolRunner::ToolRunner(JobReporter& reporter, MessagePump& pump, std::string logFolder)
    : reporter_(reporter), pump_(pump), logFolder_(std::move(logFolder)) {}

ToolRunner::~ToolRunner() = default;  // a tool still running is waited for, never killed

int ToolRunner::LaunchTool(const std::string& toolPath, const std::string& commandLine) {
  // A tool that was never waited for is forgotten (reaped now if it has already ended).
  if (tool_) tool_->Forget();
  tool_ = std::make_unique<ToolProcess>();
  lastEnd_ = {};

  static unsigned runCounter = 0;
  logPath_ = logFolder_ + "quillet-" + BaseName(toolPath) + "-" + std::to_string(getpid()) +
             "-" + std::to_string(++runCounter) + ".log";
  // Without a log the tool still runs; its output goes nowhere.
  if (!tool_->Start(ToolArguments(toolPath, commandLine), logPath_, pump_.Pipe().WriteFd())) {
    tool_.reset();
    logPath_.clear();
    reporter_.ShowMessage(kToolStartFailedText, "", MessageButtons::kOk);
    return 0;
  }
  logPath_ = tool_->LogPath();
  return 1;
}

bool ToolRunner::StartTool(const std::string& toolPath, const std::string& commandLine,
                           ToolProcess& tool) {
  static unsigned runCounter = 0;
  const std::string logPath = logFolder_ + "quillet-" + BaseName(toolPath) + "-" +
                              std::to_string(getpid()) + "-p" + std::to_string(++runCounter) +
                              ".log";
  return tool.Start(ToolArguments(toolPath, commandLine), logPath, -1);
}

void ToolRunner::WaitForTool(int sliceMilliseconds) {
  if (!tool_ || tool_->Finished()) return;
  const int slice = std::max(1, sliceMilliseconds);
  while (true) {
    // Without a pidfd (old kernels) the end is noticed after each slice.
    std::vector<pollfd> watched{{tool_->PidFd(), POLLIN, 0}};
    pump_.Wait(watched, slice);
    pump_.PumpMessages();
    // Also when someone else reaped it: either way it has ended.
    if (tool_->TryFinish()) break;
  }
  lastEnd_ = tool_->End();
  // Reports posted just before the exit are in the pipe by now.
  pump_.PumpMessages();
}

}  // namespace quillet
