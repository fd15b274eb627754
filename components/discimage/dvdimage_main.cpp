// SPDX-License-Identifier: GPL-3.0-or-later
// dvdimage: makes a DVD image folder with dvdauthor in the window's two runs.
//   first:  -sfm NAME -o FOLDER -v STD+WxH+ASPECT -a CODEC+LANG -f CLIP   (one title set)
//   second: -sfm NAME -T -o FOLDER                                        (table of contents)
#include <filesystem>
#include <iostream>
#include <set>

#include "disc_tool_common.h"
#include "platform/process_end.h"
#include "protocol/tool_main.h"

namespace quillet::tools {
namespace {

constexpr char kToolName[] = "dvdimage";
namespace fs = std::filesystem;

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A run that did not succeed takes back the files it started (a half-written VOB or IFO),
// and leaves alone whatever was in the folder before it.
void RemoveNewFiles(const std::string& folder, const std::set<std::string>& before) {
  std::error_code ignored;
  for (const std::string& name : FolderEntries(folder)) {
    const fs::path path = fs::path(folder) / name;
    if (!before.count(name) && fs::is_regular_file(path, ignored)) fs::remove(path, ignored);
  }
}

// The second run's arguments carry no TV standard, yet dvdauthor needs one for the table of
// contents. The title sets that the first run wrote record it in their video attributes, and
// a disc holds one standard only, so every title set must agree.
std::optional<TvStandard> StandardOfImage(const std::string& videoFolder, std::string& error) {
  std::optional<TvStandard> standard;
  for (const std::string& name : FolderEntries(videoFolder)) {
    if (!(name.size() == 12 && name.starts_with("VTS_") && name.ends_with("_0.IFO"))) continue;
    const auto found = TitleSetStandard(videoFolder + "/" + name);
    if (!found) {
      error = name + " names no TV standard";
      return std::nullopt;
    }
    if (standard && *standard != *found) {
      error = "the title sets mix NTSC and PAL";
      return std::nullopt;
    }
    standard = found;
  }
  if (!standard) error = "no title set (VTS_nn_0.IFO) in " + videoFolder + "; the first run makes it";
  return standard;
}

struct DvdauthorRun {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  std::string videoFolder;
  std::string expectedFile;  // what a successful run leaves in the video folder
};

int RunDvdauthor(ToolSession& session, const DvdauthorRun& run, std::optional<ProgressReport> firstReport) {
  std::cerr << kToolName << ": running " << JoinForLog(run.argv);
  for (const std::string& entry : run.environment) std::cerr << " with " << entry;
  std::cerr << '\n';

  const std::set<std::string> before = FolderEntries(run.videoFolder);
  // Only changes go to the window: the helpers print far more lines than there are values.
  ProgressPoster poster([&](std::uint32_t kind, std::int64_t value) { session.PostProgress(kind, value); });
  const auto onLine = [&](std::string_view line) {
    if (auto report = ParseDvdauthorProgress(line)) {
      poster.Report(report->kind, report->value);
      return;
    }
    if (!line.empty()) std::cerr << "dvdauthor: " << line << '\n';
  };
  const auto onStarted = [&] {
    if (firstReport) poster.Report(firstReport->kind, firstReport->value);
  };
  const HelperOutcome outcome = RunHelper(run.argv, run.environment,
                                          [&] { return session.CancelRequested(); }, onLine, onStarted);
  switch (outcome.end) {
    case HelperEnd::kNotStarted:
      std::cerr << kToolName << ": " << outcome.error << '\n';
      return kToolFailed;
    case HelperEnd::kCancelled:
      RemoveNewFiles(run.videoFolder, before);
      std::cerr << kToolName << ": cancelled\n";
      return kToolCancelled;
    case HelperEnd::kExited:
      break;
  }
  const std::string expected = run.videoFolder + "/" + run.expectedFile;
  if (outcome.exitStatus != 0 || !IsNonEmptyFile(expected)) {
    if (outcome.exitStatus != 0) {
      std::cerr << kToolName << ": dvdauthor " << platform::ExitStatusText(outcome.exitStatus)
                << '\n';
    } else {
      std::cerr << kToolName << ": dvdauthor did not write " << expected << '\n';
    }
    RemoveNewFiles(run.videoFolder, before);
    return kToolFailed;
  }
  return kToolDone;
}

int MakeTitleSet(ToolSession& session, const ToolArguments& parsed) {
  const std::string clipArgument = parsed.Value("-f");
  if (clipArgument.empty()) {
    std::cerr << kToolName << ": option -f with the clip's path is required\n";
    return kToolFailed;
  }
  const std::string clip = AbsolutePath(clipArgument);
  std::error_code ignored;
  if (!fs::exists(clip, ignored)) {
    std::cerr << kToolName << ": the clip " << clip << " does not exist\n";
    return kToolFailed;
  }
  // dvdauthor would run a name ending in '|' as a shell command.
  if (clip.ends_with('|')) {
    std::cerr << kToolName << ": a clip name may not end in '|': " << clip << '\n';
    return kToolFailed;
  }
  const std::string folder = AbsolutePath(parsed.Value("-o"));
  const DvdVideoOptions video = TranslateVideoOptions(parsed.Value("-v"));
  const std::string audio = WithoutBlanks(parsed.Value("-a"));

  DvdauthorRun run;
  run.argv = {"dvdauthor", "-o", folder, "-t"};
  if (!video.options.empty()) run.argv.insert(run.argv.end(), {"-v", video.options});
  if (!audio.empty()) run.argv.insert(run.argv.end(), {"-a", audio});
  run.argv.insert(run.argv.end(), {"-f", clip});
  if (video.standard) run.environment.push_back(std::string("VIDEO_FORMAT=") + VideoFormatName(*video.standard));
  run.videoFolder = folder + "/VIDEO_TS";
  run.expectedFile = "VTS_01_0.IFO";
  return RunDvdauthor(session, run, ProgressReport{kProgressCheckingVob, 0});
}

int MakeTableOfContents(ToolSession& session, const ToolArguments& parsed) {
  for (const char* unexpected : {"-v", "-a", "-f"}) {
    if (parsed.Has(unexpected)) {
      std::cerr << kToolName << ": option " << unexpected << " does not go with -T\n";
      return kToolFailed;
    }
  }
  const std::string folder = AbsolutePath(parsed.Value("-o"));
  DvdauthorRun run;
  run.videoFolder = folder + "/VIDEO_TS";
  std::string error;
  const std::optional<TvStandard> standard = StandardOfImage(run.videoFolder, error);
  if (!standard) {
    std::cerr << kToolName << ": " << error << '\n';
    return kToolFailed;
  }
  run.argv = {"dvdauthor", "-o", folder, "-T"};
  run.environment = {std::string("VIDEO_FORMAT=") + VideoFormatName(*standard)};
  run.expectedFile = "VIDEO_TS.IFO";
  return RunDvdauthor(session, run, std::nullopt);
}

int MakeDvdImage(ToolSession& session, const std::vector<std::string>& args) {
  ToolArguments parsed;
  std::string error;
  if (!ParseToolArguments(args, {"-sfm", "-o", "-v", "-a", "-f"}, {"-T"}, parsed, error)) {
    std::cerr << kToolName << ": " << error << '\n';
    return kToolFailed;
  }
  if (parsed.Value("-o").empty()) {
    std::cerr << kToolName << ": option -o with the image folder is required\n";
    return kToolFailed;
  }
  return parsed.flags.count("-T") ? MakeTableOfContents(session, parsed) : MakeTitleSet(session, parsed);
}

}  // namespace
}  // namespace quillet::tools

int main(int argc, char** argv) {
  return quillet::tools::RunTool(quillet::tools::kToolName, argc, argv,
                                     quillet::tools::MakeDvdImage);
}
