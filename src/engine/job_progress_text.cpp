// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/job_progress_text.h"

#include <cmath>

#include "core/format_text.h"

namespace quillet {
namespace {

// Words one JobProgress as two lines, one for the step and one for the time, by filling the
// caller's word templates with numbers already turned into text. Nothing is kept between calls.
// Both times go through Clock, which rounds to whole seconds and gives 00:00:00 for a negative,
// infinite or NaN value.
std::string Clock(double seconds) {
  const long long whole = seconds > 0 && std::isfinite(seconds) ? std::llround(seconds) : 0;
  return FormatText("%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

}  // namespace

std::string JobStepText(const JobProgress& p, bool countKnown, const JobProgressWords& words,
                        const std::function<std::string(const std::string&)>& phase) {
  std::string text =
      countKnown && p.clipCount > 0
          ? FillPlaceholders(words.clipOf, {std::to_string(p.clipNumber), std::to_string(p.clipCount)})
          : FillPlaceholders(words.clip, {std::to_string(p.clipNumber)});
  if (p.clipsRunning > 1) text += FillPlaceholders(words.atOnce, {std::to_string(p.clipsRunning)});
  // The engine's line is "[k] what": the clip's file, or a disc step's name.
  std::string what = p.phaseText;
  // In "[2] a.mp4" the mark is found at 2, so the text from 4 on stays; without "] " the line is
  // kept whole.
  if (!what.empty() && what.front() == '[') {
    const std::size_t close = what.find("] ");
    what = close == std::string::npos ? what : what.substr(close + 2);
  }
  // With no slash in the path, rfind gives npos, and adding 1 wraps to 0, so the whole path is
  // kept.
  if (!p.clipPath.empty() && what == p.clipPath) {
    what = p.clipPath.substr(p.clipPath.rfind('/') + 1);
  } else if (!what.empty() && phase) {
    what = phase(what);
  }
  if (!what.empty()) text += ": " + what;
  return text;
}

std::string JobTimeText(const JobProgress& p, const JobProgressWords& words) {
  std::string text = FillPlaceholders(words.elapsed, {Clock(p.elapsedSeconds)});
  // An estimate of exactly 0 is still shown; only a negative one means unknown.
  if (p.remainingSeconds >= 0) text += FillPlaceholders(words.left, {Clock(p.remainingSeconds)});
  return text + FillPlaceholders(words.progress, {FormatText("%.2f", p.jobPosition * 0.01)});
}

}  // namespace quillet
