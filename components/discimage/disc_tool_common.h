// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two disc image tools share: their argument parsing, running the Debian helper
// (vcdxbuild, dvdauthor) under the status record's cancel flag, and reading the helpers'
// progress lines as progress kinds for the window.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/progress_kind.h"
#include "protocol/progress_poster.h"
#include "protocol/tool_session.h"

namespace quillet::tools {

// The cancel flag is read at least this often while a helper runs.
inline constexpr int kCancelPollMilliseconds = 100;

struct ProgressReport {
  std::uint32_t kind = 0;
  std::int64_t value = 0;
  bool operator==(const ProgressReport&) const = default;
};

// "#scan[id]: done/total (p%)" gives kind 3, "#write[i/n]: done/total (p%)" kind 4, both as
// a percent of done/total held to 0..100 (the write total is an estimate that is overrun).
std::optional<ProgressReport> ParseVcdxbuildProgress(std::string_view line);

// "STAT: VOBU n at NMB, ..." gives kind 1 with N; "STAT: fixing VOBU at NMB (a/b, p%)" kind 2
// with a/b as a percent; "STAT: fixed n VOBUs" kind 2 with 100.
std::optional<ProgressReport> ParseDvdauthorProgress(std::string_view line);

enum class TvStandard { kNtsc, kPal };
const char* VideoFormatName(TvStandard standard);  // "NTSC" or "PAL", as dvdauthor wants it

// The window's "-v STD+WxH+ASPECT" turned into what dvdauthor 0.7.2 accepts: blanks removed,
// items lower-cased, frame sizes (720x480, 352xfull, ...) dropped, since that version refuses
// them. The standard is remembered for dvdauthor's environment.
struct DvdVideoOptions {
  std::string options;  // e.g. "ntsc+4:3"
  std::optional<TvStandard> standard;
};
DvdVideoOptions TranslateVideoOptions(std::string_view text);

// A "+"/","-separated option list with every blank taken out.
std::string WithoutBlanks(std::string_view text);

// The TV standard recorded in a title set's information file (VTS_nn_0.IFO), from the video
// attributes of its titles. Empty when the file is not a title set's or names neither.
std::optional<TvStandard> TitleSetStandard(const std::string& ifoPath);

// The tools' arguments: "-name value" pairs and bare flags, each at most once.
struct ToolArguments {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  bool Has(const std::string& option) const { return values.count(option) || flags.count(option); }
  std::string Value(const std::string& option) const;
};
bool ParseToolArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                        const std::set<std::string>& flagOptions, ToolArguments& parsed,
                        std::string& error);

enum class HelperEnd { kExited, kCancelled, kNotStarted };
struct HelperOutcome {
  HelperEnd end = HelperEnd::kNotStarted;
  int exitStatus = -1;  // for kExited
  std::string error;    // for kNotStarted
};

// Runs `argv` (looked up in PATH, never through a shell) with `environment` added, handing
// each output line to `onLine`. Once the cancel flag reads true the helper is killed and the
// run counts as cancelled; a flag found set before the start or after the end counts too,
// because the window treats the step as cancelled whenever it finds the flag set.
// `onStarted` runs once the helper is running.
HelperOutcome RunHelper(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                        const std::function<bool()>& cancelRequested,
                        const std::function<void(std::string_view)>& onLine,
                        const std::function<void()>& onStarted = {});

// The path made absolute (without touching the file system), so that no helper can take it
// for an option or, as dvdauthor does with "&N", for a descriptor.
std::string AbsolutePath(const std::string& path);
bool IsNonEmptyFile(const std::string& path);
std::string JoinForLog(const std::vector<std::string>& argv);

}  // namespace quillet::tools
