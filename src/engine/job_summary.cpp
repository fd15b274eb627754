// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/job_summary.h"

#include <algorithm>
#include <cmath>

#include "core/format_text.h"
#include "core/time_text.h"

namespace quillet {
namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

double Megabytes(double seconds, double kilobitsPerSecond) {
  if (!(kilobitsPerSecond > 0)) return 0.0;
  return seconds * kilobitsPerSecond * 1000.0 / 8.0 / kBytesPerMegabyte;
}

}  // namespace

JobSummary SummariseJob(const SplitRequest& request, double kilobitsPerSecond) {
  JobSummary summary;
  const double range = request.markEnd - request.markStart;
  if (!(range > 0)) return summary;
  if (request.splitMode == kSplitEveryMegabytes) {
    const int limit = static_cast<int>(request.megabytesValue);
    if (limit < 1) return summary;
    summary.bySize = true;
    summary.clipMegabytes = limit;
    const double total = Megabytes(range, kilobitsPerSecond);
    if (total > 0) {
      summary.clipCount = std::max(1, static_cast<int>(std::ceil(total / limit)));
      summary.clipSeconds = range * limit / total;
      if (summary.clipSeconds > range) summary.clipSeconds = range;
    }
    return summary;
  }
  const int count = CountClips(request);
  if (count < 1) return summary;
  summary.clipCount = count;
  if (request.splitMode == kSplitEverySeconds) {
    summary.clipSeconds = std::min(range, std::trunc(request.secondsValue));
    summary.lastClipSeconds = range - summary.clipSeconds * (count - 1);
  } else {
    summary.clipSeconds = range / count;
    summary.lastClipSeconds = summary.clipSeconds;
  }
  summary.clipMegabytes = Megabytes(summary.clipSeconds, kilobitsPerSecond);
  return summary;
}

std::string JobSummaryText(const JobSummary& s) {
  if (s.clipCount < 1) return {};
  const char* noun = s.clipCount == 1 ? "clip" : "clips";
  if (s.bySize) {
    return FormatText("about %d %s of up to %d MB, %s each", s.clipCount, noun,
                      static_cast<int>(s.clipMegabytes), FormatTimeText(s.clipSeconds).c_str());
  }
  std::string text = FormatText("%d %s of %s", s.clipCount, noun,
                                FormatTimeText(s.clipSeconds).c_str());
  if (s.clipCount > 1 && FormatTimeText(s.lastClipSeconds) != FormatTimeText(s.clipSeconds)) {
    text += FormatText(" (the last %s)", FormatTimeText(s.lastClipSeconds).c_str());
  }
  if (s.clipMegabytes > 0) {
    text += FormatText(", about %.1f MB%s", s.clipMegabytes, s.clipCount > 1 ? " each" : "");
  }
  return text;
}

}  // namespace quillet
