// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/copy_starts.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/job_context.h"
#include "platform/captured_run.h"

namespace quillet {
namespace {

// Runs the encoder tool to list where a copy of a file can start, and counts such starts per clip.
// ListCopyStarts turns each output line, a kind and a time, into an entry of one of two lists, and
// sets ok only after the last line was read. WhollyEncodedClips needs just the exact times. The
// tolerance equals one unit of the sixth decimal, the last that Seconds writes.
constexpr double kSameTime = 1e-6;

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

}  // namespace

CopyStarts ListCopyStarts(const std::string& toolFolder, const std::string& source,
                          double from, double to, std::chrono::milliseconds timeLimit) {
  CopyStarts starts;
  std::vector<std::string> argv = {toolFolder + kEncoderToolName, "--copy-points", source};
  // The bounds go by position, so an end needs a start before it, even 0.000000.
  if (from > 0.0 || to >= 0.0) argv.push_back(Seconds(std::max(0.0, from)));
  if (to >= 0.0) argv.push_back(Seconds(std::max(to, from)));
  platform::RunLimits limits;
  limits.timeLimit = timeLimit;
  const platform::CapturedRun run = platform::RunCaptured(argv, 64u * 1024u * 1024u, limits);
  if (!run.started) {
    starts.error = run.startError;
    return starts;
  }
  if (run.timedOut) {
    starts.error = "the tool took too long to list the file's key frames";
    return starts;
  }
  if (run.exitStatus != 0) {
    starts.error = run.err.empty() ? "the tool could not list the file's key frames" : run.err;
    while (!starts.error.empty() && starts.error.back() == '\n') starts.error.pop_back();
    return starts;
  }
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    const std::string kind = line.substr(0, blank);
    // A line without a blank gets an empty time, which fails to parse and is refused.
    const char* time = blank == std::string::npos ? line.data() + line.size() : line.data() + blank + 1;
    double seconds = 0.0;
    const auto [end, ec] = std::from_chars(time, line.data() + line.size(), seconds);
    if ((kind != "exact" && kind != "key-frame") || ec != std::errc() ||
        end != line.data() + line.size() || !std::isfinite(seconds)) {
      // One bad line drops the times already read, so no partial list is returned.
      starts = CopyStarts{};
      starts.error = "the tool's listing cannot be read: " + line;
      return starts;
    }
    (kind == "exact" ? starts.exact : starts.keyFrame).push_back(seconds);
  }
  starts.ok = true;
  return starts;
}

std::vector<int> WhollyEncodedClips(const std::vector<std::pair<double, double>>& clips,
                                    const std::vector<double>& exactStarts, double duration) {
  std::vector<int> whole;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const auto [start, end] = clips[i];
    int inside = 0;
    for (const double t : exactStarts) {
      // A start on the clip's end belongs to the next clip: [10, 20) with starts at 10 and 20
      // holds only one, so it is encoded whole unless the video ends there.
      if (t + kSameTime >= start && t < end - kSameTime) ++inside;
    }
    const bool toTheEnd = end >= duration - kSameTime;
    if (inside == 0 || (inside == 1 && !toTheEnd)) whole.push_back(static_cast<int>(i));
  }
  return whole;
}

}  // namespace quillet
