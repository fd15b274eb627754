// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the encoder and disc image tools. It follows their contract (open the named
// status record, post progress, honour a cancel request, write resultCode last, exit) and
// takes its behaviour from options that a test puts where a profile template would go:
//
//   -fake-result N      resultCode to write (default 0)
//   -fake-progress K    number of progress posts (default 3), spread evenly from 0 to the
//                       kind's full value: 10000 for kind 0 and unknown kinds, 100 for 1 to 4
//   -fake-kind K        progress kind (default 0)
//   -fake-bytes N       size of the file written to -o (default 1024; -1 writes none); only
//                       a run whose result is 0 writes it
//   -fake-advance S     seconds added to rangePosition (default: the -endpos length when it
//                       is in seconds, else 0)
//   -fake-silent-from S a run whose -ss is S or later ends without writing resultCode, as
//                       a killed or crashed tool does
//   -fake-wait-cancel   after the progress, wait for cancelRequest 1, then write 2 and exit
//   -fake-stamp MS      post the monotonic clock's nanoseconds as each value instead, MS
//                       milliseconds apart (for measuring how late reports arrive)
//   -fake-argv PATH     write every argv entry to PATH, each followed by a NUL byte
//   -fake-argv-log PATH append the same to PATH, plus one more NUL byte ending the run
//   -fake-say TEXT      print "fake_tool: TEXT" as the run's last log line
//   -fake-no-exact-from S  a run with -cut exact whose -ss is S or later fails, writing no
//                       file and saying that the exact cut cannot be done, as the encoder tool
//                       does when a seam will not encode again
//   -fake-disk-full     the result line says that a run again may pass (the disk was full)
//
// Like the tools it writes a result line on its result channel when the runner gives one:
// the outcome, its last log line as the reason, the file written to -o.
//
// As the disc image tools it writes what they would, of -fake-bytes each: the -c cue and -b
// bin files (VCD), and for an -o folder VIDEO_TS/VTS_01_1.VOB (a title run) or
// VIDEO_TS/VIDEO_TS.IFO (the -T run).
//
// Tools whose command line a test cannot reach (the disc image tools) take these options
// from the environment variable FAKE_TOOL_OPTIONS_<name the tool was started as>, for
// example FAKE_TOOL_OPTIONS_vcdimage for a link named vcdimage.
//
// It also reads -sfm NAME (required), the input (the first bare argument after it), -ss,
// -endpos (seconds, or "Nmb") and -o. Every other option is ignored, so real templates work.
// An -o that names a folder (the DVD tool's image folder) gets no file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/command_line.h"
#include "core/copy_cut_mode.h"
#include "protocol/part_folder.h"
#include "protocol/posted_message.h"
#include "protocol/shared_map.h"
#include "protocol/status_block.h"
#include "protocol/tool_result.h"

namespace {

using quillet::LoadShared;
using quillet::StatusBlock;
using quillet::StoreShared;

struct Options {
  std::string regionName;
  bool haveRegion = false;
  std::string input;
  std::string output;
  std::string argvPath;
  std::string argvLogPath;
  std::string cuePath;
  std::string binPath;
  std::string say;
  bool tableOfContents = false;
  double start = 0;
  double lengthSeconds = 0;
  bool lengthIsSize = false;
  int result = 0;
  int progressPosts = 3;
  int stampSpacingMs = -1;
  int progressKind = 0;
  long long outputBytes = 1024;
  double advance = 0;
  bool haveAdvance = false;
  bool waitForCancel = false;
  double silentFrom = -1;
  double noExactFrom = -1;
  bool diskFull = false;
  std::string cut;
};

// The last line said on the log, the reason of a run that fails.
std::string g_lastSaid;

void Say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  g_lastSaid = line;
}

std::string Printed(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The result line, on the channel the runner named (none without one).
void WriteResultLine(int code, const std::vector<std::string>& files, bool retry = false,
                     const std::string& exactCut = {}) {
  const char* named = std::getenv(quillet::kToolResultVariable);
  if (named == nullptr || std::string(named) != std::to_string(quillet::kToolResultDescriptor)) {
    return;
  }
  quillet::ToolResultLine line;
  line.result = code;
  line.reason = code == quillet::kToolDone ? "" : quillet::Shortened(g_lastSaid);
  line.files = files;
  line.retry = retry;
  line.exactCutUnavailable = exactCut;
  const std::string text = quillet::ResultLineText(line) + "\n";
  ssize_t ignored = write(quillet::kToolResultDescriptor, text.data(), text.size());
  (void)ignored;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string name = argv[0];
  name = name.substr(name.find_last_of('/') + 1);
  if (const char* extra = std::getenv(("FAKE_TOOL_OPTIONS_" + name).c_str())) {
    for (std::string& arg : quillet::SplitCommandLine(extra)) args.push_back(std::move(arg));
  }
  return args;
}

Options Parse(const std::vector<std::string>& args) {
  Options options;
  const std::size_t count = args.size();
  auto next = [&](std::size_t& i) { return i + 1 < count ? args[++i] : std::string(); };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& arg = args[i];
    if (arg == "-sfm") {
      options.regionName = next(i);
      options.haveRegion = true;
    } else if (arg == "-ss") {
      options.start = std::atof(next(i).c_str());
    } else if (arg == "-endpos") {
      const std::string value = next(i);
      options.lengthIsSize = value.size() >= 2 && value.compare(value.size() - 2, 2, "mb") == 0;
      if (!options.lengthIsSize) options.lengthSeconds = std::atof(value.c_str());
    } else if (arg == "-o") {
      options.output = next(i);
    } else if (arg == "-c") {
      options.cuePath = next(i);
    } else if (arg == "-b") {
      options.binPath = next(i);
    } else if (arg == "-T") {
      options.tableOfContents = true;
    } else if (arg == "-fake-say") {
      options.say = next(i);
    } else if (arg == "-cut") {
      options.cut = next(i);
    } else if (arg == "-fake-no-exact-from") {
      options.noExactFrom = std::atof(next(i).c_str());
    } else if (arg == "-fake-disk-full") {
      options.diskFull = true;
    } else if (arg == "-fake-silent-from") {
      options.silentFrom = std::atof(next(i).c_str());
    } else if (arg == "-fake-result") {
      options.result = std::atoi(next(i).c_str());
    } else if (arg == "-fake-progress") {
      options.progressPosts = std::atoi(next(i).c_str());
    } else if (arg == "-fake-stamp") {
      options.stampSpacingMs = std::atoi(next(i).c_str());
    } else if (arg == "-fake-kind") {
      options.progressKind = std::atoi(next(i).c_str());
    } else if (arg == "-fake-bytes") {
      options.outputBytes = std::atoll(next(i).c_str());
    } else if (arg == "-fake-advance") {
      options.advance = std::atof(next(i).c_str());
      options.haveAdvance = true;
    } else if (arg == "-fake-wait-cancel") {
      options.waitForCancel = true;
    } else if (arg == "-fake-argv") {
      options.argvPath = next(i);
    } else if (arg == "-fake-argv-log") {
      options.argvLogPath = next(i);
    } else if (options.haveRegion && options.input.empty() && !arg.empty() && arg[0] != '-') {
      options.input = arg;
    }
  }
  if (!options.haveAdvance && !options.lengthIsSize) options.advance = options.lengthSeconds;
  return options;
}

void WriteArgv(const std::string& path, const char* mode, int argc, char** argv) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) {
    std::fprintf(stderr, "fake_tool: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return;
  }
  for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
  if (mode[0] == 'a') std::fputc('\0', file);
  std::fclose(file);
}

void WriteOutput(const std::string& path, long long bytes) {
  struct stat info;
  if (path.empty() || bytes < 0 || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    return;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, bytes) != 0) {
    std::fprintf(stderr, "fake_tool: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  }
  if (fd >= 0) close(fd);
}

// Where a killed encoder tool leaves what it was writing: its part folder beside the clip.
std::string PartFolderPath(const std::string& output) {
  const std::size_t slash = output.rfind('/');
  if (output.empty() || slash == std::string::npos) return {};
  const std::string folder = output.substr(0, slash + 1) + quillet::PartFolderStart(getpid()) + "fake";
  mkdir(folder.c_str(), 0700);
  return folder + output.substr(slash);
}

void PostProgress(const StatusBlock& block, const Options& options) {
  const bool percentKind = options.progressKind >= 1 && options.progressKind <= 4;
  const long long full = percentKind ? 100 : 10000;
  for (int i = 0; options.stampSpacingMs >= 0 && i < options.progressPosts; ++i) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    quillet::PostWindowMessage(block.hwndNotify, quillet::WM_TOOL_PROGRESS,
                               static_cast<std::uint32_t>(options.progressKind),
                               now.tv_sec * 1000000000LL + now.tv_nsec);
    std::this_thread::sleep_for(std::chrono::milliseconds(options.stampSpacingMs));
  }
  for (int i = 0; options.stampSpacingMs < 0 && i < options.progressPosts; ++i) {
    const long long value =
        options.progressPosts == 1 ? full : full * i / (options.progressPosts - 1);
    quillet::PostWindowMessage(block.hwndNotify, quillet::WM_TOOL_PROGRESS,
                               static_cast<std::uint32_t>(options.progressKind), value);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(Arguments(argc, argv));
  if (!options.argvPath.empty()) WriteArgv(options.argvPath, "wb", argc, argv);
  if (!options.argvLogPath.empty()) WriteArgv(options.argvLogPath, "ab", argc, argv);

  if (!options.haveRegion) {
    Say("fake_tool: no -sfm region name given");
    WriteResultLine(quillet::kToolFatal, {});
    return 3;
  }
  StatusBlock* block = quillet::OpenStatusBlock(options.regionName);
  if (block == nullptr) {
    Say("fake_tool: cannot open status region " + options.regionName + ": " + std::strerror(errno));
    WriteResultLine(quillet::kToolFatal, {});
    return 3;
  }
  std::fprintf(stderr, "fake_tool: input %s, start %.1f, output %s\n", options.input.c_str(),
               options.start, options.output.c_str());

  PostProgress(*block, options);

  if (options.waitForCancel) {
    while (LoadShared(block->cancelRequest) != 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Say("fake_tool: cancelled");
    WriteResultLine(quillet::kToolCancelled, {});
    StoreShared(block->resultCode, quillet::kToolCancelled);
    return 0;
  }

  if (options.cut == "exact" && options.noExactFrom >= 0 && options.start >= options.noExactFrom) {
    const std::string why = Printed("the seam at %.1f s does not decode cleanly", options.start);
    Say(std::string("vadu: ") + quillet::kExactCutUnavailableSign + why);
    WriteResultLine(quillet::kToolFailed, {}, false, why);
    StoreShared(block->resultCode, quillet::kToolFailed);
    return 0;
  }
  // As the encoder tool does, a clip takes its name only when the run succeeds; a run that
  // ends without a result (killed) leaves its part folder behind.
  const bool silent = options.silentFrom >= 0 && options.start >= options.silentFrom;
  if (silent) {
    WriteOutput(PartFolderPath(options.output), options.outputBytes);
  } else if (options.result == quillet::kToolDone) {
    WriteOutput(options.output, options.outputBytes);
  }
  WriteOutput(options.cuePath, options.outputBytes);
  WriteOutput(options.binPath, options.outputBytes);
  struct stat folder;
  if (!options.output.empty() && stat(options.output.c_str(), &folder) == 0 &&
      S_ISDIR(folder.st_mode)) {
    mkdir((options.output + "/VIDEO_TS").c_str(), 0755);
    WriteOutput(options.output + (options.tableOfContents ? "/VIDEO_TS/VIDEO_TS.IFO"
                                                          : "/VIDEO_TS/VTS_01_1.VOB"),
                options.outputBytes);
  }
  block->rangePosition += options.advance;
  if (silent) {
    std::fprintf(stderr, "fake_tool: ends without a result\n");
    return 0;
  }
  Say("fake_tool: result " + std::to_string(options.result));
  if (!options.say.empty()) Say("fake_tool: " + options.say);
  std::vector<std::string> files;
  if (options.result == quillet::kToolDone && !options.output.empty()) files = {options.output};
  WriteResultLine(options.result, files, options.diskFull);
  StoreShared(block->resultCode, options.result);
  return 0;
}
