// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one line a tool writes on purpose as it ends, on a result channel of its own: how the
// run ended and what the runner needs to know of it, so that nothing is read out of the log
// (which stays for people to read). The runner hands the channel on at kToolResultDescriptor
// and names it in the environment (kToolResultVariable); a tool started without it writes
// none. The line is one JSON object, every field always present:
//
//   "result"               "done", "failed", "stopped" or "fatal", as the status record's
//                          resultCode (0, 1, 2, 99)
//   "reason"               why it failed, in the tool's own words (its last line that says
//                          something, at most kLongestReason bytes); "" when it did not
//   "files"                the files it made, under the names they got: a name that another
//                          program took meanwhile gives the next free one
//   "retry"                true when a run again may pass: the disk was full
//   "exactCutUnavailable"  why the exact cut asked for cannot be done (the tool then wrote
//                          nothing); "" when it can or none was asked
//
// Names and texts are bytes, written as core/json_text writes them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/status_block.h"

namespace quillet {

inline constexpr int kToolResultDescriptor = 4;
inline constexpr char kToolResultVariable[] = "QUILLET_RESULT_FD";
inline constexpr std::size_t kLongestReason = 300;

struct ToolResultLine {
  int result = kToolFailed;
  std::string reason;
  std::vector<std::string> files;
  bool retry = false;
  std::string exactCutUnavailable;
};

// The line, without its line feed.
std::string ResultLineText(const ToolResultLine& line);
// The line as ResultLineText wrote it (surrounding blanks and a line feed allowed); nothing
// when it is not one.
std::optional<ToolResultLine> ReadResultLine(std::string_view text);

// A text cut to kLongestReason bytes, "..." marking the cut.
std::string Shortened(std::string text);

}  // namespace quillet
