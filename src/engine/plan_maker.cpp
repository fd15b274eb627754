// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan_maker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/paths.h"
#include "engine/command_builder.h"
#include "engine/command_line.h"
#include "core/copy_cut_mode.h"
#include "engine/key_frame_snap.h"

namespace quillet {
namespace {

// The tool reads a boundary given to six digits as the frame within half a millisecond.
constexpr double kBoundaryTolerance = 0.0005;

std::int64_t Microseconds(double seconds) { return std::llround(seconds * 1e6); }

// The first picture at or after `seconds`: the one the tool starts a bound on.
std::int64_t PictureAt(double seconds, const Job& job, const std::vector<double>& frameTimes) {
  if (!frameTimes.empty()) {
    return std::lower_bound(frameTimes.begin(), frameTimes.end(), seconds - kBoundaryTolerance) -
           frameTimes.begin();
  }
  const double rate = job.source.frameRate;
  if (!(rate > 0.0)) return 0;
  const std::int64_t total = std::llround(job.source.durationSeconds * rate);
  const auto at = static_cast<std::int64_t>(std::ceil((seconds - kBoundaryTolerance) * rate));
  return std::clamp<std::int64_t>(at, 0, total);
}

// From the start of picture `first` to the start of picture `end` (or the end of the last).
double SpanOf(std::int64_t first, std::int64_t end, const Job& job,
              const std::vector<double>& frameTimes) {
  const double step = 1.0 / job.source.frameRate;
  if (frameTimes.empty() || first >= static_cast<std::int64_t>(frameTimes.size())) {
    return static_cast<double>(end - first) * step;
  }
  const auto at = [&](std::int64_t k) {
    return k < static_cast<std::int64_t>(frameTimes.size())
               ? frameTimes[static_cast<std::size_t>(k)]
               : frameTimes.back() + step;
  };
  return at(end) - at(first);
}

std::string Chars(const char* field, std::size_t size) {
  return std::string(field, ::strnlen(field, size));
}

}  // namespace

bool PlanNeedsKeyFrames(const Job& job) {
  const OutputProfile* profile = job.Profile();
  return profile && IsOriginalProfile(*profile) && !job.source.soundOnly &&
         job.split.mode != kSplitEveryMegabytes &&
         CopyCutFromSetting(job.choice.copy_cut) == CopyCutMode::kKeyFrame;
}

Plan MakePlan(const Job& job, const PlanInputs& in) {
  Plan plan;
  plan.job = job;
  plan.source = in.source;
  const OutputProfile* profile = job.Profile();
  if (!profile) return plan;
  plan.profileName = Chars(profile->profile_shortname, sizeof profile->profile_shortname);
  const std::string extname = Chars(profile->file_extname, sizeof profile->file_extname);
  const SplitRequest request = job.Request();
  const bool bySize = job.split.mode == kSplitEveryMegabytes;
  const int planned = CountClips(request);

  // A key-frame copy moves each bound to the next key frame: two bounds on one key frame
  // leave the clip between them empty (its pictures are in the clip before), so it is not
  // made. With none left at all the tool says why.
  std::vector<int> made;
  std::vector<SnappedSpan> snapped;
  if (PlanNeedsKeyFrames(job) && !in.keyFrameTimes.empty()) {
    std::vector<PlannedSpan> spans;
    for (int i = 0; i < planned; ++i) {
      const ClipJob clip = PlanClip(request, planned, i, 0.0);
      spans.push_back({clip.startSeconds, clip.lengthSeconds});
    }
    snapped = SnapPlanToKeyFrames(spans, in.keyFrameTimes, job.source.durationSeconds);
    for (int i = 0; i < planned; ++i) {
      if (planned < 2 || !snapped[static_cast<std::size_t>(i)].empty) made.push_back(i);
    }
  }
  if (made.empty()) {
    snapped.clear();
    for (int i = 0; i < planned; ++i) made.push_back(i);
  }
  const int count = static_cast<int>(made.size());
  const NameTakenTest taken = in.nameTaken ? in.nameTaken : NameTakenTest(NameTaken);
  const int counter = FreeNameCounter(request, extname, profile->profile_shortname, count, taken);

  CommandInputs commandInputs = CommandInputs::From(job, kPlanStatusSlot, in.workFolder);
  const int tools = bySize ? 1 : std::max(1, std::min(job.parallelTools, count));
  if (in.cores > 0 && tools > 1) commandInputs.decodeThreads = std::max(1, in.cores / tools);
  EncoderCommandBuilder builder(commandInputs);
  const double outputRate = OutputFrameRate(*profile, job.choice, job.source.frameRate);

  for (int k = 0; k < count; ++k) {
    PlanUnit unit;
    unit.index = k;
    unit.clip = made[static_cast<std::size_t>(k)];
    ClipJob clip = PlanClip(request, planned, unit.clip, 0.0);
    unit.output = MakeClipPath(request, extname, profile->profile_shortname, k, count, counter);
    clip.outputPath = unit.output;
    unit.startUs = Microseconds(clip.startSeconds);
    unit.startFrame = PictureAt(clip.startSeconds, job, in.frameTimes);
    if (bySize) {
      // Each clip starts where the one before ended, known once that one is made.
      unit.sizeLimitMB = clip.sizeLimitMB;
      if (k > 0) unit.dependsOn.push_back(k - 1);
      unit.startUs = k == 0 ? unit.startUs : -1;
      unit.startFrame = k == 0 ? unit.startFrame : -1;
      unit.endUs = unit.endFrame = -1;
      unit.heldStartUs = unit.startUs;
      unit.heldEndUs = -1;
      unit.pictures = unit.soundUs = -1;
      if (k == 0 && in.withArguments) {
        unit.argv = SplitCommandLine(builder.BuildCommandLine(clip, job.split.mode));
      }
      plan.units.push_back(std::move(unit));
      continue;
    }
    const double end = clip.startSeconds + clip.lengthSeconds;
    unit.endUs = Microseconds(end);
    double heldStart = clip.startSeconds;
    double heldEnd = end;
    if (!snapped.empty()) {
      heldStart = snapped[static_cast<std::size_t>(unit.clip)].startSeconds;
      heldEnd = snapped[static_cast<std::size_t>(unit.clip)].endSeconds;
    }
    unit.startFrame = PictureAt(heldStart, job, in.frameTimes);
    unit.endFrame = PictureAt(heldEnd, job, in.frameTimes);
    unit.pictures = std::max<std::int64_t>(0, unit.endFrame - unit.startFrame);
    // At another rate the tool lays the clip's source pictures on that rate's grid from its
    // first one, as many output pictures as their playing time rounds to.
    if (outputRate > 0.0 && job.source.frameRate > 0.0 &&
        std::fabs(outputRate - job.source.frameRate) > 1e-3 && unit.pictures > 0) {
      const double span = SpanOf(unit.startFrame, unit.endFrame, job, in.frameTimes);
      unit.pictures = std::max<std::int64_t>(1, std::llround(span * outputRate));
    }
    unit.heldStartUs = Microseconds(heldStart);
    unit.heldEndUs = Microseconds(heldEnd);
    // A clip holds the sound the source has in its range: none before it begins or past
    // where it ends.
    const double soundFrom = std::max(heldStart, in.soundStartSeconds);
    const double soundTo =
        in.soundEndSeconds > 0.0 ? std::min(heldEnd, in.soundEndSeconds) : heldEnd;
    unit.soundUs = std::max<std::int64_t>(0, Microseconds(soundTo) - Microseconds(soundFrom));
    if (in.withArguments) {
      unit.argv = SplitCommandLine(builder.BuildCommandLine(clip, job.split.mode));
    }
    plan.units.push_back(std::move(unit));
  }
  // A disc image is made of its clip once that is whole.
  if (IsDiscImageProfile(*profile)) {
    for (int k = 0; k < count; ++k) {
      PlanUnit disc;
      disc.index = count + k;
      disc.step = PlanStep::kDiscImage;
      disc.clip = k;
      disc.output = plan.units[static_cast<std::size_t>(k)].output;
      disc.dependsOn.push_back(k);
      plan.units.push_back(std::move(disc));
    }
  }
  return plan;
}

std::string UnitCommandLine(const PlanUnit& unit, const std::string& statusName) {
  std::vector<std::string> argv = unit.argv;
  for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
    if (argv[i] == "-sfm") {
      argv[i + 1] = statusName;
      break;
    }
  }
  return JoinCommandLine(argv);
}

}  // namespace quillet
