#pragma once
// Everything a split job works with: the window, its shared state, the settings and
// profiles, the status record and the tool runner, and the names that go into messages and
// command lines.
#include <string>

#include "core/app_settings.h"
#include "core/output_profile.h"
#include "engine/message_pump.h"
#include "engine/progress_display.h"
#include "engine/shared_map.h"
#include "engine/splitter_state.h"
#include "engine/tool_runner.h"
#include "engine/window_interface.h"

namespace quillet {

inline constexpr char kEncoderToolName[] = "vadu";
inline constexpr char kVcdToolName[] = "vcdimage";
inline constexpr char kDvdToolName[] = "dvdimage";

struct JobContext {
  SplitterWindow& window;
  SplitterState& state;
  AppSettings& settings;
  ProfileTable& table;
  SharedMap& statusMap;
  MessagePump& pump;
  ToolRunner& runner;
  ProgressDisplay& progress;
  std::string moduleFolder;     // the tools live here; ends in '/'
  std::string tempFolder;       // ends in '/'
  std::string settingsPath;
  std::string displayName;      // caption of the program's own message boxes
  std::string executableTitle;  // caption of the plain application boxes
  std::string regionName;       // the status record's name, handed to the tools
  std::string productName;
  std::string makerName;

  const OutputProfile* CurrentProfile() const { return table.ProfileAt(settings.OutputFormat); }
  const ProfileChoice* CurrentChoice() const { return table.ChoiceAt(settings.OutputFormat); }
  StatusBlock& Block() const { return *statusMap.Block(); }
};

}  // namespace quillet
