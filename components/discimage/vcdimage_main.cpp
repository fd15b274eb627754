// SPDX-License-Identifier: GPL-3.0-or-later
// vcdimage: makes a VCD or SVCD BIN/CUE image from the window's VideoCD description with
// vcdxbuild.  Arguments: -sfm NAME -x DESCRIPTION -c CUE -b BIN [-p]  (-p: report progress).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "disc_tool_common.h"
#include "platform/process_end.h"
#include "protocol/tool_main.h"

namespace quillet::tools {
namespace {

constexpr char kToolName[] = "vcdimage";

void RemoveOutputs(const std::string& cue, const std::string& bin) {
  std::error_code ignored;
  std::filesystem::remove(cue, ignored);
  std::filesystem::remove(bin, ignored);
}

// vcdxbuild writes the bin path into the cue as it was given. When both files share a folder
// the bare name is enough, and the image folder can then be moved or copied as a whole.
void MakeCueRelative(const std::string& cue, const std::string& bin) {
  const std::filesystem::path binPath(bin);
  if (std::filesystem::path(cue).parent_path() != binPath.parent_path()) return;
  std::ostringstream text;
  text << std::ifstream(cue, std::ios::binary).rdbuf();
  std::string content = text.str();
  const std::string absoluteLine = "FILE \"" + bin + "\" BINARY";
  const std::size_t at = content.find(absoluteLine);
  if (at == std::string::npos) return;
  content.replace(at, absoluteLine.size(), "FILE \"" + binPath.filename().string() + "\" BINARY");
  const std::string temporary = cue + ".tmp";
  std::ofstream(temporary, std::ios::binary | std::ios::trunc) << content;
  std::error_code error;
  if (IsNonEmptyFile(temporary)) std::filesystem::rename(temporary, cue, error);
  if (error || !IsNonEmptyFile(cue)) {
    std::filesystem::remove(temporary, error);
    std::cerr << kToolName << ": the cue keeps the full path of the bin file\n";
  }
}

int MakeVcdImage(ToolSession& session, const std::vector<std::string>& args) {
  ToolArguments parsed;
  std::string error;
  if (!ParseToolArguments(args, {"-sfm", "-x", "-c", "-b"}, {"-p"}, parsed, error)) {
    std::cerr << kToolName << ": " << error << '\n';
    return kToolFailed;
  }
  for (const char* needed : {"-x", "-c", "-b"}) {
    if (parsed.Value(needed).empty()) {
      std::cerr << kToolName << ": option " << needed << " with a path is required\n";
      return kToolFailed;
    }
  }
  const std::string description = AbsolutePath(parsed.Value("-x"));
  const std::string cue = AbsolutePath(parsed.Value("-c"));
  const std::string bin = AbsolutePath(parsed.Value("-b"));
  const bool progressWanted = parsed.flags.count("-p") > 0;

  std::vector<std::string> argv{"vcdxbuild"};
  if (progressWanted) argv.push_back("--progress");
  argv.push_back("--cue-file=" + cue);
  argv.push_back("--bin-file=" + bin);
  argv.push_back(description);
  std::cerr << kToolName << ": running " << JoinForLog(argv) << '\n';

  // Only changes go to the window: the helpers print far more lines than there are values.
  ProgressPoster poster([&](std::uint32_t kind, std::int64_t value) { session.PostProgress(kind, value); });
  const auto onLine = [&](std::string_view line) {
    if (auto report = ParseVcdxbuildProgress(line)) {
      if (progressWanted) poster.Report(report->kind, report->value);
      return;
    }
    if (line.find_first_not_of(' ') != std::string_view::npos) std::cerr << "vcdxbuild: " << line << '\n';
  };
  const auto onStarted = [&] {
    if (progressWanted) poster.Report(kProgressScanningMpeg, 0);
  };
  const HelperOutcome outcome =
      RunHelper(argv, {}, [&] { return session.CancelRequested(); }, onLine, onStarted);

  switch (outcome.end) {
    case HelperEnd::kNotStarted:
      std::cerr << kToolName << ": " << outcome.error << '\n';
      return kToolFailed;
    case HelperEnd::kCancelled:
      RemoveOutputs(cue, bin);
      std::cerr << kToolName << ": cancelled\n";
      return kToolCancelled;
    case HelperEnd::kExited:
      break;
  }
  if (outcome.exitStatus != 0 || !IsNonEmptyFile(cue) || !IsNonEmptyFile(bin)) {
    if (outcome.exitStatus != 0) {
      std::cerr << kToolName << ": vcdxbuild " << platform::ExitStatusText(outcome.exitStatus)
                << '\n';
    } else {
      std::cerr << kToolName << ": vcdxbuild left no complete image in " << bin << " and " << cue << '\n';
    }
    // A half-written image must not pass for a finished one.
    RemoveOutputs(cue, bin);
    return kToolFailed;
  }
  MakeCueRelative(cue, bin);
  return kToolDone;
}

}  // namespace
}  // namespace quillet::tools

int main(int argc, char** argv) {
  return quillet::tools::RunTool(quillet::tools::kToolName, argc, argv,
                                     quillet::tools::MakeVcdImage);
}
