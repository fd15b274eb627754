// SPDX-License-Identifier: GPL-3.0-or-later
// Scene changes, black stretches and silences found on sources whose cuts are known: hard
// cuts between distinct test patterns at known frames, a black second and a silent 0.8 s.
#include "media/cut_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_folder.h"

namespace quillet::media {
namespace {

using testing::TempFolder;

// Generates two clips with ffmpeg, searches them for cut points and compares what comes back with
// the cuts laid into them. The fixture makes both clips anew before each of its tests; a test then
// goes through Find, which turns a settings string into a search, runs it and watches its
// progress. Find leaves the last progress value in the fixture, so a test can check afterwards
// that the search ran to its end. The stop test fills in a search by hand, because Find has no way
// to pass a stop callback. The settings test stands outside the fixture and needs no ffmpeg.
constexpr double kFrame = 1.0 / 25;

// 7 s at 25 fps: a moving, noisy pattern (0-2 s), colour bars (2-4 s), black (4-5 s), a
// fractal (5-7 s). The sound: a tone, silence from 2.0 to 2.8 s, another tone.
std::string MakePatternSource(const TempFolder& folder, std::string& error) {
  const std::string path = folder.File("patterns.mp4");
  // Inputs 0 to 3 are the pictures and 4 to 6 the sounds, joined separately by the two concat
  // filters. Both add up to 7 s: 2 + 2 + 1 + 2 for the pictures and 2 + 0.8 + 4.2 for the sound.
  // Changing one length moves every later cut, and the expected times in the tests with it.
  const testing::RunOutput run = testing::RunCapture(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=s=320x240:r=25:d=2,noise=alls=12:allf=t", "-f", "lavfi", "-i",
       "smptebars=s=320x240:r=25:d=2", "-f", "lavfi", "-i", "color=black:s=320x240:r=25:d=1",
       "-f", "lavfi", "-i", "mandelbrot=s=320x240:r=25,trim=duration=2", "-f", "lavfi", "-i",
       "sine=f=440:d=2", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono,atrim=duration=0.8",
       "-f", "lavfi", "-i", "sine=f=660:d=4.2", "-filter_complex",
       "[0][1][2][3]concat=n=4:v=1:a=0[v];[4][5][6]concat=n=3:v=0:a=1[a]", "-map", "[v]",
       "-map", "[a]", "-c:v", "libx264", "-g", "50", "-c:a", "aac", "-shortest", path});
  // The path is returned even after a failure, so the caller has to look at the error before it
  // uses the file.
  if (run.exitStatus != 0) error = run.err;
  return path;
}

// 8 s of one scene that moves and is noisy all the time, with a steady tone.
std::string MakeSteadySource(const TempFolder& folder, std::string& error) {
  const std::string path = folder.File("steady.mp4");
  const testing::RunOutput run = testing::RunCapture(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=s=320x240:r=25:d=8,noise=alls=30:allf=t+u", "-f", "lavfi", "-i",
       "sine=f=440:d=8", "-c:v", "libx264", "-c:a", "aac", "-shortest", path});
  if (run.exitStatus != 0) error = run.err;
  return path;
}

bool HaveFfmpeg() { return testing::RunCapture({"ffmpeg", "-version"}).exitStatus == 0; }

class CutPointsTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion in SetUp keeps the test body from running, so no test sees a
  // half-made pair of clips.
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
    std::string error;
    patterns_ = MakePatternSource(folder_, error);
    ASSERT_TRUE(error.empty()) << error;
    steady_ = MakeSteadySource(folder_, error);
    ASSERT_TRUE(error.empty()) << error;
  }

  // Leaving from and to at 0 searches the whole clip: the cases that do so expect points as late
  // as 5.0 s.
  CutPointResult Find(const std::string& path, std::vector<CutPointKind> kinds,
                      const std::string& settings = "", double from = 0, double to = 0) {
    CutPointSearch search;
    search.path = path;
    search.kinds = std::move(kinds);
    search.from = from;
    search.to = to;
    std::string error;
    // This cannot be an ASSERT, which needs a function returning void. Bad settings are recorded
    // as a failure and the search still runs.
    EXPECT_TRUE(ParseCutPointSettings(settings, search.settings, error)) << error;
    search.progress = [this](double fraction) {
      // Progress may stand still but must not go back.
      EXPECT_GE(fraction, lastProgress_);
      lastProgress_ = fraction;
    };
    // Reset for every search: one test calls Find many times on the same fixture, and the 1.0 left
    // by the last search would fail the first report of the next.
    lastProgress_ = 0.0;
    return FindCutPoints(search);
  }

  TempFolder folder_;
  std::string patterns_, steady_;
  double lastProgress_ = 0.0;
};

TEST_F(CutPointsTest, FindsEachKnownCutWithinItsAccuracy) {
  struct Expected {
    double seconds;
    CutPointKind kind;
  };
  // The points are listed in time order, because they are compared with the result index by index.
  struct Case {
    const char* what;
    std::vector<CutPointKind> kinds;
    std::string settings;
    double from, to;
    std::vector<Expected> points;
  };
  // The expected times follow from the pattern clip. Its scenes last 2, 2, 1 and 2 s, so
  // min-scene=1.5 rejects the one from 4 to 5 s: its start at 4.0 stays a point and its end at 5.0
  // does not. The black second has its middle at 4.5, and the silence from 2.0 to 2.8 has its
  // middle at 2.4.
  const Case cases[] = {
      {"scene changes, the black second among them",
       {CutPointKind::kScene},
       "",
       0,
       0,
       {{2.0, CutPointKind::kScene}, {4.0, CutPointKind::kScene}, {5.0, CutPointKind::kScene}}},
      {"a scene shorter than the shortest asked for gives no point",
       {CutPointKind::kScene},
       "min-scene=1.5",
       0,
       0,
       {{2.0, CutPointKind::kScene}, {4.0, CutPointKind::kScene}}},
      {"only the range", {CutPointKind::kScene}, "", 2.5, 7, {{4.0, CutPointKind::kScene},
                                                               {5.0, CutPointKind::kScene}}},
      {"black: its middle", {CutPointKind::kBlack}, "", 0, 0, {{4.5, CutPointKind::kBlack}}},
      {"black: both ends",
       {CutPointKind::kBlack},
       "ends=1",
       0,
       0,
       {{4.0, CutPointKind::kBlack}, {5.0, CutPointKind::kBlack}}},
      {"black shorter than asked for", {CutPointKind::kBlack}, "min-black=1.5", 0, 0, {}},
      {"silence: its middle", {CutPointKind::kSilence}, "", 0, 0, {{2.4, CutPointKind::kSilence}}},
      {"silence: both ends",
       {CutPointKind::kSilence},
       "ends=1",
       0,
       0,
       {{2.0, CutPointKind::kSilence}, {2.8, CutPointKind::kSilence}}},
      {"every kind in one pass",
       {CutPointKind::kScene, CutPointKind::kBlack, CutPointKind::kSilence},
       "",
       0,
       0,
       {{2.0, CutPointKind::kScene},
        {2.4, CutPointKind::kSilence},
        {4.0, CutPointKind::kScene},
        {4.5, CutPointKind::kBlack},
        {5.0, CutPointKind::kScene}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CutPointResult result = Find(patterns_, c.kinds, c.settings, c.from, c.to);
    ASSERT_TRUE(result.ok) << result.error;
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(result.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      const CutPoint& found = result.points[i];
      EXPECT_EQ(found.kind, c.points[i].kind) << i;
      // Scenes and black within a frame, silence within 20 ms; every point on a frame.
      const double accuracy = found.kind == CutPointKind::kSilence ? 0.020 : kFrame;
      // The black middle shows why a whole frame is allowed: 4.5 s is 112.5 frames, which is on no
      // frame, so the nearest answers are 4.48 and 4.52. The extra 1e-6 absorbs rounding in the
      // subtraction.
      EXPECT_NEAR(found.seconds, c.points[i].seconds, accuracy + 1e-6) << i;
      const double frames = found.seconds / kFrame;
      EXPECT_NEAR(frames, std::round(frames), 1e-3) << found.seconds << " is on no frame";
    }
    EXPECT_DOUBLE_EQ(lastProgress_, 1.0);
  }
}

TEST_F(CutPointsTest, ASteadyNoisySceneGivesNoPoint) {
  const CutPointResult result =
      Find(steady_, {CutPointKind::kScene, CutPointKind::kBlack, CutPointKind::kSilence});
  ASSERT_TRUE(result.ok) << result.error;
  // The message is evaluated only when the expectation fails, so front() is reached only with at
  // least one point in the list.
  EXPECT_TRUE(result.points.empty()) << result.points.front().seconds;
}

TEST_F(CutPointsTest, SaysWhyItCannotSearchAndStopsWhenAsked) {
  const std::string text = folder_.Write("notes.mp4", "this is no video\n");
  const CutPointResult noVideo = Find(text, {CutPointKind::kScene});
  EXPECT_FALSE(noVideo.ok);
  EXPECT_NE(noVideo.error.find("cannot open it"), std::string::npos) << noVideo.error;

  const std::string soundOnly = folder_.File("sound.m4a");
  // Copies the sound of the pattern clip without its pictures, so the silence is still the one
  // around 2.4 s.
  ASSERT_EQ(testing::RunCapture({"ffmpeg", "-v", "error", "-y", "-i", patterns_, "-vn", "-c:a",
                                 "copy", soundOnly})
                .exitStatus,
            0);
  const CutPointResult noPictures = Find(soundOnly, {CutPointKind::kBlack});
  EXPECT_FALSE(noPictures.ok);
  EXPECT_NE(noPictures.error.find("no pictures"), std::string::npos) << noPictures.error;
  // Without pictures the points stay on the sound's own time.
  const CutPointResult silences = Find(soundOnly, {CutPointKind::kSilence});
  ASSERT_TRUE(silences.ok) << silences.error;
  ASSERT_EQ(silences.points.size(), 1u);
  EXPECT_NEAR(silences.points[0].seconds, 2.4, 0.020);

  CutPointSearch search;
  search.path = patterns_;
  search.kinds = {CutPointKind::kScene};
  int asked = 0;
  // Answers no five times and yes from the sixth call on, so the search is already under way when
  // it is told to stop.
  search.stopRequested = [&asked] { return ++asked > 5; };
  const CutPointResult stopped = FindCutPoints(search);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.points.empty());
}

TEST(CutPointSettingsTest, ReadsKnownKeysInTheirRanges) {
  CutPointSettings settings;
  std::string error;
  ASSERT_TRUE(ParseCutPointSettings("threshold=20,min-scene=2.5,noise=-40,ends=1", settings,
                                    error))
      << error;
  // Exact comparison works here because 20, 2.5 and -40 have exact binary forms.
  EXPECT_EQ(settings.sceneThreshold, 20.0);
  EXPECT_EQ(settings.minSceneSeconds, 2.5);
  EXPECT_EQ(settings.silenceDb, -40.0);
  EXPECT_TRUE(settings.stretchEnds);
  // Each string breaks one rule: a value above or below its range, a positive noise level, an
  // unknown key, a key without an equals sign, an empty value and a value that is no number.
  for (const char* wrong : {"threshold=101", "pixel=-0.1", "noise=3", "colour=1", "threshold",
                            "threshold=", "min-black=abc"}) {
    CutPointSettings untouched;
    EXPECT_FALSE(ParseCutPointSettings(wrong, untouched, error)) << wrong;
    EXPECT_FALSE(error.empty()) << wrong;
  }
}

}  // namespace
}  // namespace quillet::media
