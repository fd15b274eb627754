// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's listings of where an exact cut can copy from and where a key-frame cut can
// start, on sources whose flagged key frames do not all qualify: the times are those of the key frames a copy may follow encoded
// pictures at, as the player shows them, within the range asked for; a file or a range it
// cannot take ends it with status 1 and a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frame_verifier.h"
#include "pipe_run.h"
#include "temp_folder.h"
#include "unclean_sources.h"

namespace quillet {
namespace {

using testing::TempFolder;

bool HaveFfmpeg() {
  static const bool have = testing::RunPiped({"ffmpeg", "-version"}).exitStatus == 0;
  return have;
}

const testing::UncleanSource& Unclean(const std::string& name) {
  static const std::vector<testing::UncleanSource> sources = testing::UncleanSources();
  for (const testing::UncleanSource& s : sources) {
    if (s.source.name == name) return s;
  }
  std::abort();
}

std::vector<double> Times(const std::string& out) {
  std::vector<double> times;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) times.push_back(std::stod(line));
  return times;
}

TEST(CleanPointListing, ListsTheKeyFramesACopyCanFollowEncodedPicturesAt) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  struct Case {
    const char* what;
    const char* option;
    const char* source;
    std::vector<std::string> range;
    std::vector<int> frames;  // the source frames listed
  };
  const Case cases[] = {
      {"flagged P pictures are none", "--clean-points", "h264 flagged p.mp4", {}, {0, 50, 100}},
      {"H.264 I pictures whose leading pictures other pictures refer to are none",
       "--clean-points", "h264 recovery points.mp4", {}, {0, 50, 75}},
      {"H.264 I pictures that are no IDR but open closed groups are", "--clean-points",
       "h264 non-idr i.mp4", {"0.5", "3"}, {25, 50, 75}},
      {"within a range", "--clean-points", "hevc cra.mp4", {"1.5", "3.5"}, {50, 75}},
      {"from a start on", "--clean-points", "hevc cra.mp4", {"4.0"}, {100, 125}},
      {"pictures an edit list hides are none", "--clean-points", "h264 edit list.mp4", {},
       {50, 100}},
      // A key-frame cut copies from its first picture on: only groups that decode whole.
      {"a key-frame cut starts only where a group decodes whole", "--key-frame-points",
       "h264 recovery points.mp4", {}, {0, 75}},
      {"flagged P pictures start no key-frame cut", "--key-frame-points", "h264 flagged p.mp4",
       {}, {0, 50, 100}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File(c.source);
    std::string error;
    if (!std::filesystem::exists(path)) {
      ASSERT_TRUE(testing::MakeUncleanSource(Unclean(c.source), path, folder.path(), error))
          << error;
    }
    std::vector<std::string> argv = {QUILLET_vadu_PATH, c.option, path};
    argv.insert(argv.end(), c.range.begin(), c.range.end());
    const testing::PipeRun run = testing::RunPiped(argv);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<double> frameTimes = testing::ReadFrameTimes(path);
    const std::vector<double> listed = Times(run.out);
    ASSERT_EQ(listed.size(), c.frames.size()) << run.out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_NEAR(listed[i], frameTimes[static_cast<std::size_t>(c.frames[i])], 1e-3) << run.out;
    }
  }
}

TEST(CleanPointListing, RefusesWhatItCannotList) {
  TempFolder folder;
  const std::string notVideo = folder.Write("notes.txt", "no pictures here\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--clean-points"},
      {"--clean-points", folder.File("missing.mp4")},
      {"--clean-points", notVideo},
      {"--clean-points", notVideo, "3", "1"},
      {"--clean-points", notVideo, "soon"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {QUILLET_vadu_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::PipeRun run = testing::RunPiped(argv);
    EXPECT_EQ(run.exitStatus, 1) << args.size() << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err.rfind("vadu: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace quillet
