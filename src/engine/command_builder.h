// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds the encoder tool's command line for one clip from the profile's command template,
// the user's choices and the clip's time window.
#include <string>

#include "core/output_profile.h"
#include "engine/clip_planner.h"
#include "engine/job.h"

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
  int decodeEngine;        // 0 auto, 1 built-in decoders, 2 system decoder
  int volume;              // index into the volume list, 8 the original
  std::string sourcePath;
  SourceFacts source;      // size and rate of the source; whether it needs the script
  std::string regionName;  // the status block's name, after -sfm
  std::string tempFolder;  // where the decode script goes, ends in '/'
  // Above 0: the tool decodes on this many threads. Clips encoded at once share the cores,
  // and decoder threads fighting over them cost more work than they save.
  int decodeThreads = 0;

  // The inputs of a job's clips; the job must outlive them.
  static CommandInputs From(const Job& job, const std::string& regionName,
                            const std::string& tempFolder);
};

class EncoderCommandBuilder {
 public:
  explicit EncoderCommandBuilder(CommandInputs inputs) : in_(std::move(inputs)) {}

  // The whole command line, however long (see CommandLineFits). May write the decode script
  // as a side effect.
  std::string BuildCommandLine(const ClipJob& clip, int mode);
  // The decode script's path once a line has used it; empty before.
  const std::string& ScriptPath() const { return scriptPath_; }

 private:
  CommandInputs in_;
  std::string scriptPath_;
};

// The rate of the clips the profile makes: the chosen frame rate entry where its command
// sets one, else the source's.
double OutputFrameRate(const OutputProfile& profile, const ProfileChoice& choice,
                       double sourceFrameRate);

// The container option for a stream copy, chosen by the source's extension.
std::string OutputFormatOption(const std::string& sourcePath);

}  // namespace quillet
