// SPDX-License-Identifier: GPL-3.0-or-later
// Exact cuts of sources whose flagged key frames do not all decode on their own (H.264 I
// pictures that are no IDR, recovery points, HEVC CRA pictures that open groups, an MP4 whose
// edit list hides its first pictures, MPEG-2 and MPEG-4 open groups) and of VP9 in WebM with
// hidden reference pictures, at seams inside groups and beyond the last clean key frame.
// Every clip decodes without a complaint, passes the tool's own check, holds exactly its
// range's frames, and the clips tile the range: the copied pictures are the source's to the
// pixel, those encoded again close to them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "clean_points.h"
#include "clip_check.h"
#include "copy_cut.h"
#include "frame_verifier.h"
#include "pipe_run.h"
#include "temp_folder.h"
#include "unclean_sources.h"

namespace quillet::testing {
// The source's name in the test's messages, not its bytes.
void PrintTo(const UncleanSource& unclean, std::ostream* out) { *out << unclean.source.name; }
}  // namespace quillet::testing

namespace quillet {
namespace {

using testing::ClipReport;
using testing::TempFolder;

// Pictures encoded again at a seam are at least this close to the source's.
constexpr double kSeamPsnr = 35.0;

// The clips' bounds lie between two frames and inside a group of 25 or 50 frames: the first
// clip holds whole groups, the second none, and the last runs beyond the last clean key frame
// of each source (its sound still lasts that long).
constexpr double kBounds[] = {0.46, 2.78, 3.94, 5.5};

bool HaveFfmpeg() {
  static const bool have = testing::RunPiped({"ffmpeg", "-version"}).exitStatus == 0;
  return have;
}

std::vector<testing::UncleanSource> ExactCutSources() {
  std::vector<testing::UncleanSource> sources;
  for (const testing::UncleanSource& s : testing::UncleanSources()) {
    if (s.exactCut) sources.push_back(s);
  }
  // VP9 in WebM as libvpx writes it in two passes: a key frame every second, and hidden
  // reference pictures packed with the shown ones.
  testing::UncleanSource vp9;
  vp9.source.name = "vp9 hidden frames.webm";
  vp9.source.codecArgs = {"-vf",      "noise=alls=40:allf=t",
                          "-c:v",     "libvpx-vp9",
                          "-g",       "25",
                          "-b:v",     "800k",
                          "-pix_fmt", "yuv420p",
                          "-c:a",     "libopus",
                          "-b:a",     "64k",
                          "-ar",      "48000"};
  vp9.source.seconds = 6.0;
  vp9.source.twoPass = true;
  sources.push_back(vp9);
  return sources;
}

class ExactCutOfUncleanSource : public ::testing::TestWithParam<testing::UncleanSource> {};

TEST_P(ExactCutOfUncleanSource, ClipsHoldExactlyTheirFramesAndTileTheRange) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  const testing::UncleanSource& unclean = GetParam();
  if (!testing::CanEncode(unclean.source)) {
    GTEST_SKIP() << "this ffmpeg cannot encode " << unclean.source.name;
  }
  TempFolder folder;
  const std::string path = folder.File(unclean.source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeUncleanSource(unclean, path, folder.path(), error)) << error;
  const std::vector<double> times = testing::ReadFrameTimes(path);
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(times.size()); ++i) {
    if (times[i] < kBounds[0] - 1e-4 || times[i] >= std::end(kBounds)[-1] - 1e-4) continue;
    if (first < 0) first = i;
    last = i;
  }
  ASSERT_GE(first, 0);
  const std::string extension = std::filesystem::path(path).extension().string();
  // Where a copy can follow encoded pictures: a clip holding a whole group from one of them
  // to the next encodes again only the pictures before the first.
  const tools::CleanPoints clean = tools::ListCleanPoints(path, 0.0, -1.0, [] { return false; });
  ASSERT_TRUE(clean.ok) << clean.error;
  std::vector<ClipReport> reports;
  std::string summaries;
  for (std::size_t k = 0; k + 1 < std::size(kBounds); ++k) {
    SCOPED_TRACE("clip " + std::to_string(k));
    tools::CopyCutRequest request;
    request.input = path;
    request.output = folder.File("clip" + std::to_string(k) + extension);
    request.startSeconds = kBounds[k];
    request.lengthSeconds = kBounds[k + 1] - kBounds[k];
    request.mode = tools::CopyCut::kExact;
    const tools::CopyCutResult result = tools::CutByCopy(
        request, [](double) {}, [] { return false; });
    ASSERT_TRUE(result.ok) << result.error;

    tools::ClipPlan plan;
    plan.pictures = result.frames;
    const tools::ClipCheck check =
        tools::CheckWrittenClip(request.output, plan, [] { return false; });
    EXPECT_TRUE(check.ok) << check.reason;

    reports.push_back(testing::VerifyClip(request.output, times));
    const ClipReport& report = reports.back();
    summaries += "clip " + std::to_string(k) + ": " + report.Summary() + ", " +
                 std::to_string(result.encodedFrames) + " encoded again\n";
    EXPECT_EQ(static_cast<std::int64_t>(report.frames.size()), result.frames) << report.Summary();
    std::vector<double> inside;
    for (double point : clean.seconds) {
      if (point >= kBounds[k] - 1e-4 && point < kBounds[k + 1] - 1e-4) inside.push_back(point);
    }
    if (inside.size() >= 2) {
      std::int64_t before = 0;
      for (double t : times) before += t >= kBounds[k] - 1e-4 && t < inside.front() - 1e-4;
      EXPECT_EQ(result.encodedAtStart, before) << "the copy does not start at " << inside.front();
    }

    // The copied pictures are the source's to the pixel; those encoded again, at the clip's
    // two ends, are close to the source's (an encoder may even hit one exactly).
    const std::vector<double> psnr = testing::PsnrAgainstSource(request.output, path);
    ASSERT_EQ(psnr.size(), report.frames.size());
    const auto encodedAtEnd =
        static_cast<std::size_t>(result.encodedFrames - result.encodedAtStart);
    for (std::size_t i = 0; i < psnr.size(); ++i) {
      const bool encoded =
          i < static_cast<std::size_t>(result.encodedAtStart) || i + encodedAtEnd >= psnr.size();
      if (encoded) {
        EXPECT_GE(psnr[i], kSeamPsnr) << "picture " << i << " of " << report.Summary();
      } else {
        EXPECT_TRUE(std::isinf(psnr[i])) << "copied picture " << i << " differs: " << psnr[i];
      }
    }
  }
  SCOPED_TRACE(summaries);
  EXPECT_EQ(testing::CheckTiling(reports, first, last), "");
}

INSTANTIATE_TEST_SUITE_P(Sources, ExactCutOfUncleanSource, ::testing::ValuesIn(ExactCutSources()),
                         [](const auto& info) {
                           std::string name = info.param.source.name;
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace quillet
