// SPDX-License-Identifier: GPL-3.0-or-later
// clipjoin: joins finished clips, in the order given, into one file by copying their packets
// (ffmpeg's concat reader), checks that the file holds every picture of them, and gives it
// its name.  Arguments: -sfm NAME -o OUTPUT -l LIST, the list holding the clips' paths, each
// ended by a NUL byte (a path may hold any other byte).
// The clips stay where they are; the job removes them once the joined file has its name.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "clip_check.h"
#include "disc_tool_common.h"
#include "protocol/part_folder.h"
#include "output_part_folder.h"
#include "protocol/tool_main.h"

namespace quillet::tools {
namespace {

constexpr char kToolName[] = "clipjoin";

struct JoinArguments {
  std::string output;
  std::vector<std::string> clips;
};

bool ParseJoinArguments(const std::vector<std::string>& args, JoinArguments& parsed,
                        std::string& error) {
  ToolArguments options;
  if (!ParseToolArguments(args, {"-sfm", "-o", "-l"}, {}, options, error)) return false;
  if (options.Value("-o").empty() || options.Value("-l").empty()) {
    error = "options -o and -l with a path are required";
    return false;
  }
  parsed.output = AbsolutePath(options.Value("-o"));
  std::ifstream list(options.Value("-l"), std::ios::binary);
  std::string clip;
  while (std::getline(list, clip, '\0')) {
    if (!clip.empty()) parsed.clips.push_back(AbsolutePath(clip));
  }
  if (parsed.clips.size() < 2) error = "the list " + options.Value("-l") + " names fewer than two clips";
  return error.empty();
}

std::string Extension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                  : path.substr(dot);
}

int JoinClips(ToolSession& session, const std::vector<std::string>& args) {
  JoinArguments parsed;
  std::string error;
  if (!ParseJoinArguments(args, parsed, error)) {
    std::cerr << kToolName << ": " << error << '\n';
    return kToolFailed;
  }
  const auto cancelled = [&session] { return session.CancelRequested(); };

  // What the joined file must hold: every picture of every clip. A clip that fails its own
  // check is no clip to join.
  std::int64_t pictures = 0;
  for (const std::string& clip : parsed.clips) {
    const ClipCheck check = CheckWrittenClip(clip, ClipPlan{}, cancelled);
    if (check.cancelled) return kToolCancelled;
    if (!check.ok) {
      std::cerr << kToolName << ": " << clip << " cannot be joined: " << check.reason << '\n';
      return kToolFailed;
    }
    pictures += check.pictures;
  }

  const std::string folder = parsed.output.substr(0, parsed.output.rfind('/') + 1);
  const std::string name = parsed.output.substr(folder.size());
  OutputPartFolder part;
  if (!part.Create(folder, error)) {
    std::cerr << kToolName << ": " << error << '\n';
    return kToolFailed;
  }
  // The reader takes the clips by names of its own in the private folder: a path with a
  // quote or a line feed could not be written into its list.
  std::ofstream list(part.PathOf("clips.txt"));
  for (std::size_t k = 0; k < parsed.clips.size(); ++k) {
    const std::string link = "clip" + std::to_string(k) + Extension(parsed.clips[k]);
    if (::symlink(parsed.clips[k].c_str(), part.PathOf(link).c_str()) != 0) {
      std::cerr << kToolName << ": cannot refer to " << parsed.clips[k] << '\n';
      return kToolFailed;
    }
    list << "file '" << link << "'\n";
  }
  list.close();
  if (!list) {
    std::cerr << kToolName << ": cannot write the list of clips\n";
    return kToolFailed;
  }

  const std::string joined = "joined" + Extension(name);
  const std::vector<std::string> argv = {
      "ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-f", "concat", "-i",
      part.PathOf("clips.txt"), "-map", "0", "-c", "copy", "-y", part.PathOf(joined)};
  std::string lastLine;
  const HelperOutcome outcome = RunHelper(
      argv, {}, cancelled,
      [&lastLine](std::string_view line) {
        lastLine = std::string(line);
        std::cerr << line << '\n';
      },
      nullptr);
  if (outcome.end == HelperEnd::kCancelled) return kToolCancelled;
  if (outcome.end == HelperEnd::kNotStarted || outcome.exitStatus != 0) {
    std::cerr << kToolName << ": the clips could not be joined"
              << (outcome.error.empty() ? "" : ": " + outcome.error) << '\n';
    return kToolFailed;
  }

  // Every seam may move the sound by up to a frame of it.
  ClipPlan plan;
  plan.pictures = pictures;
  plan.soundFramesOff = static_cast<double>(parsed.clips.size());
  const ClipCheck check = CheckWrittenClip(part.PathOf(joined), plan, cancelled);
  if (check.cancelled) return kToolCancelled;
  if (!check.ok) {
    std::cerr << kToolName << ": the joined file is no good: " << part.Shown(check.reason) << '\n';
    return kToolFailed;
  }
  std::string placed;
  if (!part.Place(joined, name, true, placed, error)) {
    std::cerr << kToolName << ": " << error << '\n';
    return kToolFailed;
  }
  session.AddFile(placed);
  return kToolDone;
}

}  // namespace
}  // namespace quillet::tools

int main(int argc, char** argv) {
  return quillet::tools::RunTool(quillet::tools::kToolName, argc, argv,
                                 quillet::tools::JoinClips);
}
