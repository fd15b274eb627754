#pragma once
// What a split job works with besides its job value: the reporter, the status record, the
// message pump and tool runner, the progress display, and the names that go into messages and
// command lines.
#include <string>

#include "engine/job_reporter.h"
#include "engine/message_pump.h"
#include "engine/progress_display.h"
#include "engine/tool_runner.h"
#include "protocol/shared_map.h"

namespace quillet {

inline constexpr char kEncoderToolName[] = "vadu";
inline constexpr char kVcdToolName[] = "vcdimage";
inline constexpr char kDvdToolName[] = "dvdimage";

struct JobContext {
  JobReporter& reporter;
  SharedMap& statusMap;
  MessagePump& pump;
  ToolRunner& runner;
  ProgressDisplay& progress;
  std::string moduleFolder;     // the tools live here; ends in '/'
  std::string tempFolder;       // the job's working files go here; ends in '/'
  std::string displayName;      // caption of the program's own message boxes
  std::string executableTitle;  // caption of the plain application boxes
  std::string regionName;       // the status record's name, handed to the tools
  std::string productName;
  std::string makerName;

  StatusBlock& Block() const { return *statusMap.Block(); }
};

}  // namespace quillet
