#pragma once
// Builds the encoder tool's command line for one clip from the profile's command template,
// the user's choices and the clip's time window.
#include <string>

#include "core/app_settings.h"
#include "core/output_profile.h"
#include "engine/clip_planner.h"
#include "engine/splitter_state.h"

namespace quillet {

inline constexpr std::size_t kCommandLineBytes = 2048;

// A command line is never cut: one that does not fit the tool's buffer is refused.
inline bool CommandLineFits(const std::string& line) { return line.size() < kCommandLineBytes; }
inline constexpr char kCommandTooLongText[] =
    "The command line for clip %d would be %zu characters long; at most %zu fit.\n"
    "Please choose a shorter output folder or source file path and try again.";

struct CommandInputs {
  const OutputProfile& profile;
  const ProfileChoice& choice;
  const AppSettings& settings;  // DecodeEngine, Volume
  SplitterState& window;        // source, script path, source video size and rate
  std::string regionName;       // the status block's name, after -sfm
  std::string tempFolder;       // where the decode script goes, ends in '/'
};

class EncoderCommandBuilder {
 public:
  explicit EncoderCommandBuilder(CommandInputs inputs) : in_(std::move(inputs)) {}

  // The whole command line, however long (see CommandLineFits). May write the decode script
  // as a side effect.
  std::string BuildCommandLine(const ClipJob& clip, int splitMode);

 private:
  CommandInputs in_;
};

// The container option for a stream copy, chosen by the source's extension.
std::string OutputFormatOption(const std::string& sourcePath);

}  // namespace quillet
