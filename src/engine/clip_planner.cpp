// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/clip_planner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/format_text.h"
#include "core/paths.h"
#include "core/whole_number.h"
#include "engine/copy_containers.h"

namespace quillet {

namespace {

// The range's start, the cut times inside it in order, and its end.
std::vector<double> Boundaries(const SplitRequest& request) {
  std::vector<double> bounds{request.markStart};
  std::vector<double> inside;
  for (double t : request.cutTimes) {
    if (t > request.markStart && t < request.markEnd) inside.push_back(t);
  }
  std::sort(inside.begin(), inside.end());
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  bounds.insert(bounds.end(), inside.begin(), inside.end());
  bounds.push_back(request.markEnd);
  return bounds;
}

}  // namespace

// The request for one segment alone: the segment as the marked range.
SplitRequest SegmentRequest(const SplitRequest& request, const Segment& segment) {
  SplitRequest part = request;
  part.segments.clear();
  part.markStart = segment.start;
  part.markEnd = segment.end;
  return part;
}

SegmentClip SegmentOfClip(const SplitRequest& request, int clipIndex) {
  int first = 0;
  for (std::size_t k = 0; k < request.segments.size(); ++k) {
    const int count = CountClips(SegmentRequest(request, request.segments[k]));
    if (clipIndex >= first && clipIndex < first + count) {
      return {static_cast<int>(k), clipIndex - first, count};
    }
    first += count;
  }
  return {};
}

std::string SafeNamePart(const std::string& name) {
  std::string safe;
  for (unsigned char c : name) {
    const bool kept = c >= 0x80 || std::isalnum(c) || std::strchr(" -_.,()+&'!", c) != nullptr;
    safe += kept && c != 0 ? static_cast<char>(c) : '_';
  }
  // No hidden file, no name of dots, no blank at the ends.
  while (!safe.empty() && (safe.front() == '.' || safe.front() == ' ')) safe.erase(0, 1);
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
  if (safe.size() > 100) safe.resize(100);
  return safe;
}

int CountClips(const SplitRequest& request) {
  if (!request.segments.empty()) {
    if (request.split.mode == kSplitEveryMegabytes) return 0;
    int total = 0;
    for (const Segment& segment : request.segments) {
      total += CountClips(SegmentRequest(request, segment));
    }
    return total;
  }
  if (!request.cutTimes.empty()) {
    if (!(request.markEnd > request.markStart)) return 0;
    return static_cast<int>(Boundaries(request).size()) - 1;
  }
  switch (request.split.mode) {
    case kSplitOneBlock:
      return 1;
    case kSplitIntoClips: {
      const int clips = TruncateToInt(request.split.clips);
      return clips < 1 ? 0 : clips;
    }
    case kSplitEverySeconds: {
      const double every = request.split.fractionalSeconds
                               ? request.split.seconds
                               : static_cast<double>(TruncateToInt(request.split.seconds));
      if (!(every > 0.0)) return 0;
      const double length = request.markEnd - request.markStart;
      if (!(length > 0.0)) return 0;  // a reversed or empty range makes nothing
      // Whole pieces of the range; for whole seconds the same as dividing the whole seconds
      // of the range. The nudge keeps 0.3 / 0.1 at 3, not 2.999...
      int clips = static_cast<int>(std::min(std::floor(length / every + 1e-9), 1e9));
      // A remainder gets a clip of its own unless it is too short to be worth one; then
      // the last clip runs to the end mark.
      if (length - clips * every >= kShortestRemainderSeconds || clips == 0) ++clips;
      return clips;
    }
    case kSplitEveryMegabytes:
      return 99;  // an upper bound; the job stops once the range is used up
    default:
      return 0;
  }
}

ClipJob PlanClip(const SplitRequest& request, int clipCount, int clipIndex,
                 double rangePosition) {
  const double s = request.markStart;
  const double e = request.markEnd;
  ClipJob job;
  job.clipIndex = clipIndex;
  if (!request.segments.empty()) {
    const SegmentClip at = SegmentOfClip(request, clipIndex);
    if (at.segment < 0) return job;
    ClipJob part = PlanClip(
        SegmentRequest(request, request.segments[static_cast<std::size_t>(at.segment)]),
        at.count, at.index, rangePosition);
    part.clipIndex = clipIndex;
    return part;
  }
  if (!request.cutTimes.empty()) {
    const std::vector<double> bounds = Boundaries(request);
    if (clipIndex >= 0 && clipIndex + 1 < static_cast<int>(bounds.size())) {
      job.startSeconds = bounds[static_cast<std::size_t>(clipIndex)];
      job.lengthSeconds = bounds[static_cast<std::size_t>(clipIndex) + 1] - job.startSeconds;
    }
    return job;
  }
  switch (request.split.mode) {
    case kSplitOneBlock:
      job.startSeconds = s;
      job.lengthSeconds = e - s;
      break;
    case kSplitIntoClips:
    case kSplitEverySeconds: {
      const double step = request.split.mode == kSplitIntoClips
                              ? (clipCount > 0 ? (e - s) / clipCount : 0.0)
                              : request.split.seconds;
      job.startSeconds = s + clipIndex * step;
      double end = job.startSeconds + step;
      // The last clip ends on the mark itself: never past it, and never short of it when a
      // small remainder joined it. The tool puts each bound on the first frame at or after
      // it, so clip k + 1 begins with the frame after clip k's last.
      if (end > e || clipIndex == clipCount - 1) end = e;
      job.lengthSeconds = end - job.startSeconds;
      break;
    }
    case kSplitEveryMegabytes:
      // The encoder stops at the size limit and leaves in rangePosition how far it got.
      job.startSeconds = s + rangePosition;
      job.sizeLimitMB = TruncateToInt(request.split.megabytes);
      break;
    default:
      break;
  }
  return job;
}

std::string MakeClipPath(const SplitRequest& request, const std::string& fileExtname,
                         const std::string& profileShortname, int clipIndex, int clipCount,
                         int counter) {
  const std::string& source = request.sourcePath;
  const std::size_t slash = source.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = source.rfind('.');
  // A dot inside a folder name is not an extension.
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  const std::string stem =
      source.substr(nameStart, hasExtension ? dot - nameStart : std::string::npos);
  // A copy keeps the source's extension, or names the Matroska file it had to make.
  const std::string extension = profileShortname.find("original") != std::string::npos
                                    ? CopyContainerFor(source).clipExtension
                                    : fileExtname;
  const std::string& folder = request.outputFolder;

  // clip07 sorts before clip10 in every file list. A size-limited job does not know how many
  // clips it makes (its count is only a bound), so its numbers stay unpadded.
  const bool knownCount = request.split.mode != kSplitEveryMegabytes;
  const int width =
      knownCount && clipCount >= 10 ? static_cast<int>(std::to_string(clipCount).size()) : 1;
  // A named segment's clips take its name: "holiday_Intro.mp4", or with several clips
  // "holiday_Intro_clip1.mp4".
  auto label = [&](int index) {
    if (!request.segments.empty()) {
      const SegmentClip at = SegmentOfClip(request, index);
      const std::string part =
          at.segment < 0 ? std::string()
                         : SafeNamePart(request.segments[static_cast<std::size_t>(at.segment)].name);
      if (!part.empty()) {
        return at.count > 1 ? FormatText("%s_clip%d", part.c_str(), at.index) : part;
      }
    }
    return FormatText("clip%0*d", width, index);
  };
  return counter == 0 ? FormatText("%s%s_%s%s", folder.c_str(), stem.c_str(),
                                   label(clipIndex).c_str(), extension.c_str())
                      : FormatText("%s%s_%d_%s%s", folder.c_str(), stem.c_str(), counter,
                                   label(clipIndex).c_str(), extension.c_str());
}

int FreeNameCounter(const SplitRequest& request, const std::string& fileExtname,
                    const std::string& profileShortname, int clipCount,
                    const NameTakenTest& taken) {
  int counter = 0;
  const auto anyTaken = [&] {
    for (int i = 0; i < std::max(clipCount, 1); ++i) {
      if (taken(MakeClipPath(request, fileExtname, profileShortname, i, clipCount, counter))) {
        return true;
      }
    }
    return false;
  };
  while (anyTaken()) ++counter;
  return counter;
}

}  // namespace quillet
