// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_tool_common.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "child_process.h"

namespace quillet::tools {
namespace {

// Turns text into values for the disc tools and runs their helper programs. The progress parsers
// take one output line each and return nothing for a line they do not recognise, so they can be
// given whatever lines RunHelper hands on. RunHelper takes a ChildProcess from its start through
// polling to reaping and asks for a cancel before, during and after. No state is kept here between
// calls.
std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// The total must not be 0; both parsers check that before calling. An overrun such as 150 of 120
// gives 125, held to 100.
std::int64_t PercentOf(unsigned long long done, unsigned long long total) {
  return static_cast<std::int64_t>(std::min<unsigned long long>(100, done * 100 / total));
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// 720x480, 352xfull, 352xhalf: the frame sizes dvdauthor's -v may name.
bool IsFrameSize(std::string_view item) {
  const std::size_t x = item.find('x');
  if (x == std::string_view::npos) return false;
  const std::string_view height = item.substr(x + 1);
  // "352xfull" passes, while "x480" does not, because IsDigits rejects the empty width.
  return IsDigits(item.substr(0, x)) && (IsDigits(height) || height == "full" || height == "half");
}

}  // namespace

std::optional<ProgressReport> ParseVcdxbuildProgress(std::string_view line) {
  line = TrimLeft(line);
  std::uint32_t kind;
  if (line.starts_with("#scan[")) {
    kind = kProgressScanningMpeg;
  } else if (line.starts_with("#write[")) {
    kind = kProgressCreatingBinCue;
  } else {
    return std::nullopt;
  }
  const std::size_t colon = line.find("]: ");
  if (colon == std::string_view::npos) return std::nullopt;
  // Skips the three characters of "]: ", so "#write[1/2]: 30/120 (25%)" leaves "30/120 (25%)" and
  // gives 25. The copy supplies the ending NUL that sscanf needs and a string_view lacks.
  const std::string counts(line.substr(colon + 3));
  unsigned long long done = 0;
  unsigned long long total = 0;
  // A total of 0 (an empty stream) prints "0/0 (-nan%)": nothing to report.
  if (std::sscanf(counts.c_str(), "%llu/%llu", &done, &total) != 2 || total == 0) return std::nullopt;
  return ProgressReport{kind, PercentOf(done, total)};
}

std::optional<ProgressReport> ParseDvdauthorProgress(std::string_view line) {
  const std::string text(TrimLeft(line));
  long long megabytes = 0;
  // The starred number is read but not counted, so a result of 1 means the megabytes were found.
  if (std::sscanf(text.c_str(), "STAT: VOBU %*d at %lldMB", &megabytes) == 1 && megabytes >= 0) {
    return ProgressReport{kProgressCheckingVob, megabytes};
  }
  unsigned long long done = 0;
  unsigned long long total = 0;
  if (std::sscanf(text.c_str(), "STAT: fixing VOBU at %*dMB (%llu/%llu", &done, &total) == 2) {
    if (total == 0) return std::nullopt;
    return ProgressReport{kProgressCreatingDvd, PercentOf(done, total)};
  }
  if (text.starts_with("STAT: fixed ")) return ProgressReport{kProgressCreatingDvd, 100};
  return std::nullopt;
}

const char* VideoFormatName(TvStandard standard) {
  return standard == TvStandard::kPal ? "PAL" : "NTSC";
}

std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) kept += c;
  }
  return kept;
}

DvdVideoOptions TranslateVideoOptions(std::string_view text) {
  DvdVideoOptions result;
  std::string cleaned = WithoutBlanks(text);
  std::transform(cleaned.begin(), cleaned.end(), cleaned.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t start = 0;
  while (start <= cleaned.size()) {
    std::size_t end = cleaned.find('+', start);
    if (end == std::string::npos) end = cleaned.size();
    const std::string item = cleaned.substr(start, end - start);
    start = end + 1;
    // "NTSC+720x480+4:3" ends as "ntsc+4:3": sizes and empty items drop out before a plus sign is
    // added, so none is doubled or left at an end.
    if (item.empty() || IsFrameSize(item)) continue;
    if (item == "ntsc") result.standard = TvStandard::kNtsc;
    if (item == "pal") result.standard = TvStandard::kPal;
    if (!result.options.empty()) result.options += '+';
    result.options += item;
  }
  return result;
}

std::optional<TvStandard> TitleSetStandard(const std::string& ifoPath) {
  // A title set's information file starts with "DVDVIDEO-VTS"; the video attributes of its
  // titles are at byte 0x200, the standard in bits 5 and 4 (0 NTSC, 1 PAL).
  constexpr char kMagic[] = "DVDVIDEO-VTS";
  constexpr std::size_t kVideoAttributes = 0x200;
  std::ifstream in(ifoPath, std::ios::binary);
  char head[sizeof kMagic - 1];
  if (!in.read(head, sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) return std::nullopt;
  char attributes = 0;
  if (!in.seekg(kVideoAttributes) || !in.get(attributes)) return std::nullopt;
  // The cast keeps a byte above 0x7f from being shifted as a negative number. For example, 0x5c
  // shifted by four is 5, whose low two bits are 1: PAL.
  switch ((static_cast<unsigned char>(attributes) >> 4) & 3) {
    case 0: return TvStandard::kNtsc;
    case 1: return TvStandard::kPal;
    default: return std::nullopt;
  }
}

std::string ToolArguments::Value(const std::string& option) const {
  auto it = values.find(option);
  return it == values.end() ? std::string() : it->second;
}

bool ParseToolArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                        const std::set<std::string>& flagOptions, ToolArguments& parsed,
                        std::string& error) {
  parsed = {};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (parsed.Has(option)) {
      error = "option " + option + " given twice";
      return false;
    }
    if (flagOptions.count(option)) {
      parsed.flags.insert(option);
    } else if (valueOptions.count(option)) {
      if (i + 1 >= args.size()) {
        error = "option " + option + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even when it looks like an option: "-o -l" makes
      // "-l" the value of -o. Moving i here keeps the loop from reading it again as an option.
      parsed.values[option] = args[++i];
    } else {
      error = "unexpected argument '" + option + "'";
      return false;
    }
  }
  return true;
}

HelperOutcome RunHelper(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                        const std::function<bool()>& cancelRequested,
                        const std::function<void(std::string_view)>& onLine,
                        const std::function<void()>& onStarted) {
  HelperOutcome outcome;
  if (cancelRequested()) {
    outcome.end = HelperEnd::kCancelled;
    return outcome;
  }
  ChildProcess child;
  // The outcome still says kNotStarted here, its default, and Start has put the reason in its
  // error.
  if (!child.Start(argv, environment, outcome.error)) return outcome;
  if (onStarted) onStarted();
  const auto handler = [&](ChildProcess::Stream, std::string_view line) { onLine(line); };
  // The wait in Poll is bounded even without output, so a silent helper does not put off the look
  // at the cancel flag.
  while (child.Poll(kCancelPollMilliseconds, handler)) {
    if (cancelRequested()) {
      // Neither helper keeps anything worth a graceful stop: what it wrote is thrown away.
      child.Signal(SIGKILL);
      child.Wait();
      outcome.end = HelperEnd::kCancelled;
      return outcome;
    }
  }
  outcome.exitStatus = child.Wait();
  // exitStatus is filled in even when the run ends as cancelled here, so end has to be looked at
  // first.
  outcome.end = cancelRequested() ? HelperEnd::kCancelled : HelperEnd::kExited;
  return outcome;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  // On failure absolute gives an empty path, and the text is used as it came. Otherwise "-a.mpg"
  // in /work becomes "/work/-a.mpg"; "." and ".." are taken out by text alone, without resolving
  // links.
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

bool IsNonEmptyFile(const std::string& path) {
  struct stat info;
  // stat follows links, so a link to a filled regular file counts, while a folder or a device does
  // not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

std::string JoinForLog(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) {
    if (!text.empty()) text += ' ';
    // An empty argument is quoted too, or it would vanish from the logged line.
    const bool quote = arg.empty() || arg.find_first_of(" \t\"") != std::string::npos;
    text += quote ? "\"" + arg + "\"" : arg;
  }
  return text;
}

}  // namespace quillet::tools
