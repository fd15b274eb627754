#include "engine/job_progress.h"

#include <algorithm>
#include <cmath>

#include "core/format_text.h"

namespace quillet {
namespace {

std::string Clock(double seconds) {
  const long long whole = seconds > 0 && std::isfinite(seconds) ? std::llround(seconds) : 0;
  return FormatText("%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

}  // namespace

double WholeJobFraction(const JobProgress& p) {
  const double step = std::clamp(p.clipFraction, 0.0, 1.0);
  // Clips of a size: no total to measure against; the bar shows the clip at hand.
  if (p.clipCount <= 0) return step;
  const int passes = p.withDiscPass ? 2 : 1;
  const int done = (p.discPass ? p.clipCount : 0) + std::clamp(p.clipIndex, 0, p.clipCount - 1);
  return std::clamp((done + step) / (passes * p.clipCount), 0.0, 1.0);
}

std::string JobStepText(const JobProgress& p, const std::string& what) {
  std::string text = p.clipCount > 0
                         ? FormatText("clip %d of %d", p.clipIndex + 1, p.clipCount)
                         : FormatText("clip %d", p.clipIndex + 1);
  if (!what.empty()) text += ": " + what;
  return text;
}

std::string JobTimeText(double elapsedSeconds, double wholeFraction) {
  std::string text = "Elapsed Time:" + Clock(elapsedSeconds);
  // Before a hundredth of the job the guess says little.
  if (wholeFraction >= 0.01 && wholeFraction < 1.0) {
    text += ", about " + Clock(elapsedSeconds / wholeFraction * (1.0 - wholeFraction)) + " left";
  }
  return text;
}

}  // namespace quillet
