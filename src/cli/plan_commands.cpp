// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/plan_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/cli_options.h"
#include "core/format_text.h"
#include "core/paths.h"
#include "engine/clip_count_limit.h"
#include "core/copy_cut_mode.h"
#include "engine/exact_cut_check.h"
#include "engine/copy_starts.h"
#include "media/media_probe.h"
#include "engine/plan_json.h"
#include "engine/plan_maker.h"
#include "media/picture_count.h"
#include "platform/file_io.h"

namespace quillet::cli {
namespace {

// A plan of a thousand units is far below this; anything larger is not one.
constexpr std::uintmax_t kLargestPlanBytes = 64u << 20;

// Makes a plan of a job without running it, and later makes one unit of a plan read back from a
// file. PlanOfJob settles the kind of cut first, then probes the source, hands the sorted frame
// times to MakePlan and stores the source's size and modification time in the plan. RunPlanUnit
// compares those two values with the file as it is now, so the time must be built the same way on
// both sides, in whole nanoseconds. NotTheUnitsClip is the shared test for a finished clip, used
// before, during and after a unit's run.
std::int64_t ModifiedNs(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Why the file at a unit's name is not the unit's clip; empty when it is: it opens and holds
// the planned number of pictures.
std::string NotTheUnitsClip(const PlanUnit& unit) {
  // Looks at the name itself and does not follow it: a symbolic link fails the regular-file test
  // below even when it points at a good clip.
  struct stat info {};
  if (::lstat(unit.output.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  std::int64_t pictures = 0;
  std::string error;
  if (!media::CountPictures(unit.output, pictures, error)) return error;
  // A clip that opens but was cut short shows itself here: with 250 pictures planned, a file of
  // 180 is refused and both numbers are given in the reason.
  if (pictures != unit.pictures) {
    return FormatText("it holds %lld pictures, not the %lld planned",
                      static_cast<long long>(pictures), static_cast<long long>(unit.pictures));
  }
  return {};
}

// Hands the status back so that a failing path can report and leave in one return statement.
int Say(CliReporter& reporter, const std::string& text, int status) {
  reporter.ShowMessage(text, "", MessageButtons::kOk);
  return status;
}

}  // namespace

bool PlanOfJob(Job job, const std::string& toolFolder, Plan& plan, std::string& error,
               std::string& note) {
  // Tested before any probing. RunPlanUnit repeats the test, because the plan it reads comes from
  // a file.
  if (job.split.mode == kSplitEveryMegabytes) {
    error = kPlanBySizeRefused;
    return false;
  }
  // A clip without a picture of its own is never made.
  if (std::string refusal = TooManyClipsText(job.Request(), job.source.frameRate);
      !refusal.empty()) {
    error = std::move(refusal);
    return false;
  }
  if (IsOriginalProfile(*job.Profile()) && !job.source.soundOnly &&
      CopyCutFromSetting(job.choice.copy_cut) == CopyCutMode::kExact) {
    // If this short probe fails, the obstacle stays empty and the error is dropped; the fuller
    // probe below then meets the file again and reports its own reason.
    media::MediaFacts basic;
    std::string ignored;
    const std::string obstacle =
        media::ProbeMedia(job.sourcePath, media::kProbeBasic, basic, ignored)
            ? ExactCutObstacle(basic)
            : std::string();
    if (!obstacle.empty() && job.exactCutFallback == ExactCutFallback::kRefuse) {
      error = FormatText(kExactCutRefusedText, obstacle.c_str());
      return false;
    }
    // Changes this function's own copy of the job, not the caller's. It has to happen before
    // PlanNeedsKeyFrames and MakePlan look at the job, or they would still see an exact cut.
    if (!obstacle.empty()) {
      note = FormatText(kExactCutFallbackText, obstacle.c_str());
      job.choice.copy_cut = static_cast<int>(CopyCutMode::kKeyFrame);
    }
  }
  media::MediaFacts facts;
  // Key frames are added to the probe only for a job that needs them; the frame times and the span
  // of the sound are asked for in either case.
  const unsigned detail =
      media::kProbeFrameTimes | media::kProbeSoundSpan |
      (PlanNeedsKeyFrames(job) ? media::kProbeKeyFrames : 0u);
  if (!media::ProbeMedia(job.sourcePath, static_cast<media::ProbeDetail>(detail), facts, error)) {
    error = "cannot read this video's frames: " + error;
    return false;
  }
  struct stat info {};
  if (::stat(job.sourcePath.c_str(), &info) != 0) {
    error = "cannot read this video: " + std::string(std::strerror(errno));
    return false;
  }
  PlanInputs inputs;
  inputs.frameTimes = std::move(facts.frameTimes);
  inputs.soundStartSeconds = facts.soundStartSeconds;
  inputs.soundEndSeconds = facts.soundEndSeconds;
  // Frames can be stored in decoding order, which differs from the order they are shown in.
  // Sorting gives MakePlan rising times whatever order the probe delivered.
  std::sort(inputs.frameTimes.begin(), inputs.frameTimes.end());
  inputs.keyFrameTimes = std::move(facts.keyFrameTimes);
  if (PlanNeedsKeyFrames(job)) {
    // The container's key flags, where the tool cannot tell: it then refuses the cut itself.
    CopyStarts starts = ListCopyStarts(toolFolder, job.sourcePath);
    // On success the tool's list replaces the probe's key frames altogether; the two are not
    // merged.
    if (starts.ok) inputs.keyFrameTimes = std::move(starts.keyFrame);
  }
  // RunPlanUnit refuses the plan when either value differs from the source it finds.
  inputs.source = {static_cast<std::int64_t>(info.st_size), ModifiedNs(info)};
  plan = MakePlan(job, inputs);
  if (plan.units.empty()) {
    error = "the job plans no clip";
    return false;
  }
  return true;
}

int RunPlanUnit(const std::string& planPath, int unitIndex, const ProfileTable& table,
                int profileCount, SplitJobDriver& driver, CliReporter& reporter, bool json) {
  reporter.SetFile(planPath);
  std::error_code sizeError;
  // The size is checked before the file is read, so an oversized file is not loaded. On failure
  // file_size returns the largest possible value, which is why sizeError is looked at first, here
  // and in the message.
  const std::uintmax_t bytes = std::filesystem::file_size(planPath, sizeError);
  std::string text;
  if (sizeError || bytes > kLargestPlanBytes || !platform::ReadWholeFile(planPath, text)) {
    return Say(reporter,
               "cannot read the plan: " + (sizeError ? sizeError.message()
                                           : bytes > kLargestPlanBytes
                                               ? "too large for a plan"
                                               : std::string(std::strerror(errno))),
               kExitFailed);
  }
  Plan plan;
  std::string error;
  if (!ReadPlan(text, plan, error))
    return Say(reporter, "not a usable plan: " + error, kExitFailed);
  // A plan of 3 units accepts 0 to 2. The index must be 0 or more on entry, as only the upper end
  // is tested here.
  if (unitIndex >= static_cast<int>(plan.units.size())) {
    return Say(
        reporter,
        FormatText("the plan has units 0 to %zu, no unit %d", plan.units.size() - 1, unitIndex),
        kExitUsage);
  }
  Job job = plan.job;
  reporter.SetFile(job.sourcePath);
  // The index alone does not prove that the profile is the planned one, since the table may have a
  // different order now. The short name stored in the plan must match as well.
  const OutputProfile* profile = job.profileIndex >= 0 && job.profileIndex < profileCount
                                     ? table.ProfileAt(job.profileIndex)
                                     : nullptr;
  if (!profile || plan.profileName != profile->profile_shortname) {
    return Say(reporter,
               "the plan's profile " + plan.profileName + " is not in this program's profiles",
               kExitFailed);
  }
  // The job gets a shared copy of its own, so it does not rely on the table's entry.
  job.profile = std::make_shared<const OutputProfile>(*profile);
  if (job.split.mode == kSplitEveryMegabytes) return Say(reporter, kPlanBySizeRefused, kExitFailed);

  struct stat info {};
  if (::stat(job.sourcePath.c_str(), &info) != 0 ||
      static_cast<std::int64_t>(info.st_size) != plan.source.bytes ||
      ModifiedNs(info) != plan.source.modifiedNs) {
    return Say(reporter, "the source changed since the plan was made", kExitFailed);
  }

  const PlanUnit& unit = plan.units[static_cast<std::size_t>(unitIndex)];
  // Checked for clip units only; a disc image unit goes on to the test of its clip below.
  if (unit.step == PlanStep::kClip && NameTaken(unit.output)) {
    // Made by an earlier run of this unit, or something else the unit must never replace.
    if (const std::string why = NotTheUnitsClip(unit); !why.empty()) {
      return Say(reporter,
                 unit.output + " is there already and is not this unit's clip (" + why +
                     "); it is left as it is",
                 kExitFailed);
    }
    // Reports the existing clip through the same call a new one would use, marked as reused, so
    // running a finished unit again succeeds without touching the file. The plan's microseconds
    // become seconds: 2500000 gives 2.5.
    ClipReport clip;
    clip.clipIndex = unit.index;
    clip.path = unit.output;
    clip.startSeconds = static_cast<double>(unit.startUs) / 1e6;
    clip.endSeconds = static_cast<double>(unit.endUs) / 1e6;
    std::error_code ignored;
    clip.bytes = static_cast<std::int64_t>(std::filesystem::file_size(unit.output, ignored));
    clip.reused = true;
    reporter.ClipMade(clip);
    if (!json) {
      std::fprintf(stderr, "unit %d is done already: %s holds its %lld pictures\n", unitIndex,
                   unit.output.c_str(), static_cast<long long>(unit.pictures));
    }
    return kExitDone;
  }

  if (unit.step == PlanStep::kDiscImage) {
    // The image is made of its clip, which the unit it depends on makes.
    const PlanUnit& clip = plan.units[static_cast<std::size_t>(unit.clip)];
    if (const std::string why = NotTheUnitsClip(clip); !why.empty()) {
      return Say(reporter,
                 FormatText("unit %d makes the disc image of unit %d's clip %s, which is not "
                            "there whole (%s)",
                            unitIndex, clip.index, clip.output.c_str(), why.c_str()),
                 kExitFailed);
    }
  }
  // The driver gets the same test for a finished clip as is used here, so both judge a file alike.
  driver.RunUnit(job, plan, unitIndex,
                 [](const PlanUnit& made) { return NotTheUnitsClip(made).empty(); });
  if (driver.LastResult() == kToolDone) return kExitDone;
  if (driver.LastResult() == kToolCancelled) return kExitStopped;
  // A name taken meanwhile by something that is not the unit's clip.
  if (unit.step == PlanStep::kClip && NameTaken(unit.output)) {
    if (const std::string why = NotTheUnitsClip(unit); !why.empty()) {
      reporter.ShowMessage(unit.output +
                               " was taken while the clip was made and is not this "
                               "unit's clip (" +
                               why + "); it is left as it is",
                           "", MessageButtons::kOk);
    }
  }
  // Tells a scheduler whether running the same unit again may help.
  return driver.LastFailureMayPassOnRetry() ? kExitTemporary : kExitFailed;
}

}  // namespace quillet::cli
