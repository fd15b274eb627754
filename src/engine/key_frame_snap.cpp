// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/key_frame_snap.h"

#include <algorithm>

#include "core/format_text.h"
#include "core/time_text.h"

namespace quillet {
namespace {

// The tool reads a boundary given to six digits as the frame within half a millisecond.
constexpr double kBoundaryTolerance = 0.0005;

}  // namespace

// Binary search, so the key frames must be sorted. With key frames at 0, 2 and 4, a boundary at
// 2.0004 is looked up from 1.9999 and gives 2, while 2.001 is looked up from 2.0005 and gives 4.
double SnapToKeyFrame(double seconds, const std::vector<double>& keyFrames, double videoEnd) {
  const auto at = std::lower_bound(keyFrames.begin(), keyFrames.end(),
                                   seconds - kBoundaryTolerance);
  // The cap keeps a key frame listed past the video's end from becoming a cut.
  return at == keyFrames.end() ? videoEnd : std::min(*at, videoEnd);
}

std::vector<SnappedSpan> SnapPlanToKeyFrames(const std::vector<PlannedSpan>& plan,
                                             const std::vector<double>& keyFrames,
                                             double videoEnd) {
  std::vector<SnappedSpan> snapped;
  snapped.reserve(plan.size());
  for (const PlannedSpan& span : plan) {
    SnappedSpan s;
    s.startSeconds = SnapToKeyFrame(span.startSeconds, keyFrames, videoEnd);
    // The end is snapped by the same rule as a start, so where one clip ends as the next begins,
    // both land on the same key frame.
    s.endSeconds = SnapToKeyFrame(span.startSeconds + span.lengthSeconds, keyFrames, videoEnd);
    // A clip from 2.5 to 3.5 with key frames at 2 and 4 snaps to 4 at both ends and holds nothing.
    s.empty = !(s.endSeconds > s.startSeconds);
    snapped.push_back(s);
  }
  return snapped;
}

std::string KeyFrameStartsText(const SplitRequest& request, const std::vector<double>& keyFrames,
                               double videoEnd) {
  if (request.split.mode == kSplitEveryMegabytes || !(request.markEnd > request.markStart))
    return {};
  const int count = CountClips(request);
  if (count <= 0) return {};
  std::vector<PlannedSpan> plan;
  // The clips are planned first and snapped together, so the text is worked out from the same
  // spans SnapPlanToKeyFrames gives any caller.
  for (int i = 0; i < count; ++i) {
    const ClipJob clip = PlanClip(request, count, i, 0.0);
    plan.push_back({clip.startSeconds, clip.lengthSeconds});
  }
  const std::vector<SnappedSpan> snapped = SnapPlanToKeyFrames(plan, keyFrames, videoEnd);
  constexpr std::size_t kShown = 4;
  std::vector<std::string> starts;
  int empty = 0;
  for (const SnappedSpan& span : snapped) {
    if (span.empty) {
      ++empty;
      continue;
    }
    starts.push_back(FormatTimeText(span.startSeconds));
  }
  std::string text;
  if (starts.size() == 1) {
    text = "Key-frame cut: the clip starts at " + starts.front();
  } else if (!starts.empty()) {
    text = "Key-frame cut: the clips start at ";
    const std::size_t shown = std::min(starts.size(), kShown);
    for (std::size_t i = 0; i < shown; ++i) {
      // The word "and" comes only before the true last start. Three starts read "a, b and c"; with
      // five, the four shown are joined by commas and ", ..." follows.
      if (i > 0) text += i + 1 == starts.size() ? " and " : ", ";
      text += starts[i];
    }
    if (shown < starts.size()) text += ", ...";
  }
  // When every clip is empty, this sentence stands alone, without the semicolon.
  if (empty > 0) {
    if (!text.empty()) text += "; ";
    // Their pictures are in the clip before, which runs to the key frame they share.
    text += FormatText(empty == 1 ? "%d clip has no key frame of its own and is not made"
                                  : "%d clips have no key frame of their own and are not made",
                       empty);
  }
  return text;
}

}  // namespace quillet
