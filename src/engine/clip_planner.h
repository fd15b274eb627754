#pragma once
// Turns what the user asked for into clips: how many, where each starts, how long it is (or
// how big it may grow) and the file it is written to.
#include <string>

namespace quillet {

enum SplitMode : int {
  kSplitOneBlock = 0,
  kSplitIntoClips = 1,
  kSplitEverySeconds = 2,
  kSplitEveryMegabytes = 3,
};

struct SplitRequest {
  std::string sourcePath;
  std::string outputFolder;  // used as a plain prefix, so it ends in '/'
  double markStart = 0.0;
  double markEnd = 0.0;
  int splitMode = kSplitOneBlock;
  double clipsValue = 0.0;
  double secondsValue = 0.0;
  double megabytesValue = 0.0;
  int profileIndex = 0;
};

struct ClipJob {
  int clipIndex = 0;
  double startSeconds = 0.0;
  double lengthSeconds = 0.0;
  int sizeLimitMB = 0;
  std::string outputPath;
};

// Shared by the names of one job: set when clip 0 is named, reused for the later clips.
extern int g_nNameCounter;

// Number of clips to plan; an upper bound in megabyte mode. A request the planner cannot
// serve (unknown mode, fewer than one clip or one second) plans none.
int CountClips(const SplitRequest& request);

// Times of clip `clipIndex`; `rangePosition` is what the previous run left (megabyte mode).
ClipJob PlanClip(const SplitRequest& request, int clipCount, int clipIndex, double rangePosition);

// `clipCount` is the number of clips the job makes: from 10 on, clip numbers are padded with
// zeros to its width so that the names sort in order. 0 (or the megabyte mode, whose count is
// only a bound) pads nothing.
std::string MakeClipPath(const SplitRequest& request, const std::string& fileExtname,
                         const std::string& profileShortname, int clipIndex, int clipCount = 0);

}  // namespace quillet
