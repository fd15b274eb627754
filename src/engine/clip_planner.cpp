#include "engine/clip_planner.h"

#include <string>

#include "core/format_text.h"
#include "core/paths.h"
#include "core/whole_number.h"

namespace quillet {

int g_nNameCounter = 0;

int CountClips(const SplitRequest& request) {
  switch (request.splitMode) {
    case kSplitOneBlock:
      return 1;
    case kSplitIntoClips: {
      const int clips = TruncateToInt(request.clipsValue);
      return clips < 1 ? 0 : clips;
    }
    case kSplitEverySeconds: {
      const int n = TruncateToInt(request.secondsValue);
      if (n < 1) return 0;  // the integer division below needs at least one second
      const double length = request.markEnd - request.markStart;
      int clips = TruncateToInt(length) / n;
      // A remainder of any size, even a fraction of a second, gets a clip of its own.
      if (length - static_cast<double>(clips) * n > 0.0) ++clips;
      return clips < 0 ? 0 : clips;  // a reversed range makes nothing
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
  switch (request.splitMode) {
    case kSplitOneBlock:
      job.startSeconds = s;
      job.lengthSeconds = e - s;
      break;
    case kSplitIntoClips:
    case kSplitEverySeconds: {
      const double step = request.splitMode == kSplitIntoClips
                              ? (clipCount > 0 ? (e - s) / clipCount : 0.0)
                              : request.secondsValue;
      job.startSeconds = s + clipIndex * step;
      double end = job.startSeconds + step;
      if (end > e) end = e;  // rounding must never carry the last clip past the mark
      job.lengthSeconds = end - job.startSeconds;
      break;
    }
    case kSplitEveryMegabytes:
      // The encoder stops at the size limit and leaves in rangePosition how far it got.
      job.startSeconds = s + rangePosition;
      job.sizeLimitMB = TruncateToInt(request.megabytesValue);
      break;
    default:
      break;
  }
  return job;
}

std::string MakeClipPath(const SplitRequest& request, const std::string& fileExtname,
                         const std::string& profileShortname, int clipIndex, int clipCount) {
  const std::string& source = request.sourcePath;
  const std::size_t slash = source.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = source.rfind('.');
  // A dot inside a folder name is not an extension.
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  const std::string stem =
      source.substr(nameStart, hasExtension ? dot - nameStart : std::string::npos);
  const std::string sourceExtension = hasExtension ? source.substr(dot) : std::string();

  const std::string& extension =
      profileShortname.find("original") != std::string::npos ? sourceExtension : fileExtname;
  const std::string& folder = request.outputFolder;

  int width = 1;
  if (request.splitMode != kSplitEveryMegabytes && clipCount >= 10) {
    width = static_cast<int>(std::to_string(clipCount).size());
  }
  auto plainName = [&](int index) {
    return FormatText("%s%s_clip%0*d%s", folder.c_str(), stem.c_str(), width, index,
                      extension.c_str());
  };
  auto countedName = [&](int index) {
    return FormatText("%s%s_%d_clip%0*d%s", folder.c_str(), stem.c_str(), g_nNameCounter, width,
                      index, extension.c_str());
  };

  if (clipIndex == 0) {
    // Only the first name of a job looks for a free slot; the rest of the job follows it so
    // that all clips of one job share the same counter.
    g_nNameCounter = 0;
    std::string path = plainName(0);
    while (PathExists(path)) {
      ++g_nNameCounter;
      path = countedName(0);
    }
    return path;
  }
  return g_nNameCounter == 0 ? plainName(clipIndex) : countedName(clipIndex);
}

}  // namespace quillet
