// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tool_log.h"

#include <fstream>
#include <string_view>

#include "core/json_text.h"
#include "protocol/part_folder.h"

namespace quillet {
namespace {

constexpr std::size_t kLongestReason = 300;

// Judges the text after the first ": ", so "name: running x" is skipped just like "running x", and
// a line with nothing but blanks after its ": " says nothing. The result prefix is looked for at
// the start of the whole line instead.
bool SaysSomething(std::string_view line) {
  const std::size_t colon = line.find(": ");
  const std::string_view text = colon == std::string_view::npos ? line : line.substr(colon + 2);
  if (text.rfind("running ", 0) == 0) return false;  // the command, not an outcome
  if (line.rfind(kResultLinePrefix, 0) == 0) return false;
  return text.find_first_not_of(" \t\r") != std::string_view::npos;
}

// "vcdxbuild exited with status 1" and nothing after it.
bool IsBareStatus(std::string_view line) {
  constexpr std::string_view kStatus = " exited with status ";
  const std::size_t at = line.find(kStatus);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = line.substr(at + kStatus.size());
  // Digits must run to the end of the line: "x exited with status 1: disk full" is not bare and
  // counts as a reason of its own.
  return !rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string LastLogReason(const std::string& logPath) {
  if (logPath.empty()) return {};
  // A log that cannot be opened makes the first getline fail, so the result is empty, as for a log
  // without a usable line.
  std::ifstream log(logPath, std::ios::binary);
  std::string line;
  std::string last;
  std::string lastGeneric;  // "... exited with status N": the helper's own words say more
  while (std::getline(log, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!SaysSomething(line)) continue;
    (IsBareStatus(line) ? lastGeneric : last) = line;
  }
  // A bare status is used only when no other line qualified, even if it came later in the log.
  if (last.empty()) last = lastGeneric;
  // The limit counts bytes and includes the dots: 297 are kept and "..." brings them to 300.
  if (last.size() > kLongestReason) last = last.substr(0, kLongestReason - 3) + "...";
  return last;
}

std::string LogTextAfter(const std::string& logPath, std::string_view sign) {
  // An empty sign would be found at position 0 of every line, so it is turned away here.
  if (logPath.empty() || sign.empty()) return {};
  std::ifstream log(logPath, std::ios::binary);
  std::string line;
  std::string found;
  while (std::getline(log, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find(sign);
    // Later matches replace earlier ones, even when nothing follows the sign on the later line.
    if (at != std::string::npos) found = line.substr(at + sign.size());
  }
  if (found.size() > kLongestReason) found = found.substr(0, kLongestReason - 3) + "...";
  return found;
}

std::string LogResultFile(const std::string& logPath) {
  if (logPath.empty()) return {};
  std::ifstream log(logPath, std::ios::binary);
  std::string line;
  std::string file;
  // Matched byte for byte right after the prefix, so "file" must be the object's first key, with
  // no space around it.
  const std::string_view key = "{\"file\":";
  while (std::getline(log, line)) {
    const std::string_view text(line);
    if (text.rfind(kResultLinePrefix, 0) != 0) continue;
    const std::string_view rest = text.substr(std::string_view(kResultLinePrefix).size());
    if (rest.rfind(key, 0) != 0) continue;
    std::size_t at = key.size();
    // Reading starts just past the key's colon; a value that does not read as a string leaves the
    // name from an earlier line in place.
    if (auto read = ReadJsonString(rest, at)) file = std::move(*read);
  }
  return file;
}

}  // namespace quillet
