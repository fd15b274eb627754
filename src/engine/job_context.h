// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a split job works with besides its job value: the reporter, the job's status records,
// the message pump and tool runner, the progress display, and the names that go into messages.
#include <string>

#include "engine/job_record.h"
#include "engine/job_reporter.h"
#include "engine/message_pump.h"
#include "engine/progress_display.h"
#include "engine/tool_runner.h"

namespace quillet {

inline constexpr char kEncoderToolName[] = "vadu";
inline constexpr char kVcdToolName[] = "vcdimage";
inline constexpr char kDvdToolName[] = "dvdimage";

struct JobContext {
  JobReporter& reporter;
  JobRecord& record;
  MessagePump& pump;
  ToolRunner& runner;
  ProgressDisplay& progress;
  std::string moduleFolder;     // the tools live here; ends in '/'
  std::string tempFolder;       // the user's private folder; each job works in a folder of
                                // its own inside it; ends in '/'
  std::string displayName;      // caption of the program's own message boxes
  std::string executableTitle;  // caption of the plain application boxes
  std::string productName;
  std::string makerName;
  // The running job's own folder (decode script, VideoCD description, tool logs); set by the
  // job for its duration.
  std::string workFolder = {};
  // Keeps every job's folder, also after success (for looking at what the tools were given).
  bool keepWorkFolder = false;

  StatusBlock& Block() const { return record.Block(); }
};

}  // namespace quillet
