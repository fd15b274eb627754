// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exact_cut_note.h"

#include <algorithm>

#include "engine/clip_planner.h"
#include "core/copy_cut_mode.h"
#include "engine/copy_starts.h"

namespace quillet::cli {

// Tells the user beforehand which clips an exact cut can't copy and has to encode again whole. It
// plans the clips as the job would, looks up where copying can start within their span, and words
// the clips that WhollyEncodedClips picks out as one note. An empty result means there is nothing
// to say: the job is of another kind, the lookup failed, or each clip has something to copy.
std::string WhollyEncodedNote(const Job& job, const std::string& toolFolder) {
  const OutputProfile* profile = job.Profile();
  if (profile == nullptr || !IsOriginalProfile(*profile) || job.source.soundOnly ||
      job.split.mode == kSplitEveryMegabytes ||
      CopyCutFromSetting(job.choice.copy_cut) != CopyCutMode::kExact) {
    return {};
  }
  const SplitRequest request = job.Request();
  const int count = CountClips(request);
  std::vector<std::pair<double, double>> spans;
  // Start at the opposite ends, so that the first clip's times replace both.
  double from = job.source.durationSeconds;
  double to = 0.0;
  for (int i = 0; i < count; ++i) {
    const ClipJob clip = PlanClip(request, count, i, 0.0);
    spans.emplace_back(clip.startSeconds, clip.startSeconds + clip.lengthSeconds);
    from = std::min(from, clip.startSeconds);
    to = std::max(to, clip.startSeconds + clip.lengthSeconds);
  }
  if (spans.empty()) return {};
  // Only what the clips span is read.
  const CopyStarts starts = ListCopyStarts(toolFolder, job.sourcePath, from, std::min(to, job.source.durationSeconds));
  if (!starts.ok) return {};  // the tool says what it finds when it cuts
  const std::vector<int> whole =
      WhollyEncodedClips(spans, starts.exact, job.source.durationSeconds);
  if (whole.empty()) return {};
  if (whole.size() == spans.size()) {
    return "The exact cut encodes every clip again whole: nothing in them can be copied. A cut "
           "at key frames (--cut keyframe) copies them.";
  }
  std::string numbers;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    if (k > 0) numbers += ", ";
    // The indexes count from 0 and the user's clips from 1: 0 and 2 read "clips 1, 3".
    numbers += std::to_string(whole[k] + 1);
  }
  return std::string("The exact cut encodes clip") + (whole.size() > 1 ? "s " : " ") + numbers +
         " again whole: nothing in " + (whole.size() > 1 ? "them" : "it") +
         " can be copied. A cut at key frames (--cut keyframe) copies " +
         (whole.size() > 1 ? "them." : "it.");
}

}  // namespace quillet::cli
