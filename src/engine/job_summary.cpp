// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/job_summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/format_text.h"
#include "core/time_text.h"

namespace quillet {
namespace {

// Estimates what a split will make and puts it into words. SummariseJob works from the request
// alone, while SummarisePlan measures the planned clip units and falls back to SummariseJob for
// clips of a size. Either gives a count of 0 when there is nothing to make, and JobSummaryText
// turns that into an empty string.
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

double Megabytes(double seconds, double kilobitsPerSecond) {
  // The negated test also turns away NaN. For 8 seconds at 1048.576 kbit/s the result is exactly 1
  // MB.
  if (!(kilobitsPerSecond > 0)) return 0.0;
  return seconds * kilobitsPerSecond * 1000.0 / 8.0 / kBytesPerMegabyte;
}

}  // namespace

JobSummary SummariseJob(const SplitRequest& request, double kilobitsPerSecond) {
  JobSummary summary;
  const double range = request.markEnd - request.markStart;
  if (!(range > 0)) return summary;
  if (request.split.mode == kSplitEveryMegabytes) {
    // The fraction is dropped before the test, so 0.9 MB becomes 0 and gives no clips.
    const int limit = static_cast<int>(request.split.megabytes);
    if (limit < 1) return summary;
    summary.bySize = true;
    summary.clipMegabytes = limit;
    const double total = Megabytes(range, kilobitsPerSecond);
    if (total > 0) {
      // A range of 100 seconds estimated at 25 MB with a limit of 10 gives 3 clips of about 40
      // seconds.
      summary.clipCount = std::max(1, static_cast<int>(std::ceil(total / limit)));
      summary.clipSeconds = range * limit / total;
      // When the whole range is smaller than one clip's limit, the division gives more time than
      // there is.
      if (summary.clipSeconds > range) summary.clipSeconds = range;
    }
    return summary;
  }
  const int count = CountClips(request);
  if (count < 1) return summary;
  summary.clipCount = count;
  if (request.split.mode == kSplitEverySeconds) {
    summary.clipSeconds = std::min(range, std::trunc(request.split.seconds));
    // The last clip takes what remains: 10 seconds cut every 4 makes 3 clips, the last of 10 - 4 *
    // 2 = 2 seconds.
    summary.lastClipSeconds = range - summary.clipSeconds * (count - 1);
  } else {
    summary.clipSeconds = range / count;
    summary.lastClipSeconds = summary.clipSeconds;
  }
  summary.clipMegabytes = Megabytes(summary.clipSeconds, kilobitsPerSecond);
  return summary;
}

JobSummary SummarisePlan(const Plan& plan, double kilobitsPerSecond) {
  const SplitRequest request = plan.job.Request();
  // These units hold only a bound, so counting them would overstate the clips.
  if (request.split.mode == kSplitEveryMegabytes) return SummariseJob(request, kilobitsPerSecond);
  JobSummary summary;
  if (!(request.markEnd > request.markStart)) return summary;
  std::vector<const PlanUnit*> clips;
  for (const PlanUnit& unit : plan.units) {
    // Disc image units are passed over, as they make no further clip.
    if (unit.step == PlanStep::kClip) clips.push_back(&unit);
  }
  if (clips.empty()) return summary;
  const auto seconds = [](const PlanUnit* unit) {
    return static_cast<double>(unit->endUs - unit->startUs) / 1e6;
  };
  summary.clipCount = static_cast<int>(clips.size());
  summary.clipSeconds = seconds(clips.front());
  summary.lastClipSeconds = seconds(clips.back());
  summary.clipMegabytes = Megabytes(summary.clipSeconds, kilobitsPerSecond);
  return summary;
}

std::string JobSummaryText(const JobSummary& s, const JobSummaryWords& words) {
  if (s.clipCount < 1) return {};
  const std::string count = std::to_string(s.clipCount);
  const std::string length = FormatTimeText(s.clipSeconds);
  if (s.bySize) {
    return FillPlaceholders(s.clipCount == 1 ? words.bySizeOne : words.bySizeMany,
                  {count, std::to_string(static_cast<int>(s.clipMegabytes)), length});
  }
  std::string text = FillPlaceholders(s.clipCount == 1 ? words.one : words.many, {count, length});
  // The texts are compared, not the numbers, so a difference too small to show is not mentioned.
  if (s.clipCount > 1 && FormatTimeText(s.lastClipSeconds) != length) {
    text += FillPlaceholders(words.lastDiffers, {FormatTimeText(s.lastClipSeconds)});
  }
  if (s.clipMegabytes > 0) {
    text += FillPlaceholders(s.clipCount > 1 ? words.aboutEach : words.aboutOne,
                   {FormatText("%.1f", s.clipMegabytes)});
  }
  return text;
}

}  // namespace quillet
