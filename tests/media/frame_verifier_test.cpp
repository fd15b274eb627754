// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered sources read back as what was written, and the verifier sees every kind of
// fault a cut can make: lost, repeated, foreign pictures, gaps and overlaps, late sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_verifier.h"
#include "numbered_media.h"
#include "pipe_run.h"
#include "temp_folder.h"

namespace quillet::testing {
namespace {

// Checks the verifier from both sides: intact sources must read back without a fault, and clips
// damaged on purpose must give exactly the counts their damage implies. The ffmpeg tests write a
// numbered source into a temporary folder, some derive clips from it, and the results go through
// VerifyClip or PsnrAgainstSource. Expected times come from the plan of the source and not from
// decoding it, so a reading error cannot confirm itself. The frame code and tiling tests work on
// pixels and reports made in memory and run without ffmpeg.
constexpr double kOneAudioFrame = 0.024;  // 1152 samples at 48 kHz, the longest here

bool HaveFfmpeg() {
  // The static keeps the answer, so ffmpeg is started for this once per process.
  static const bool have = RunPiped({"ffmpeg", "-version"}).exitStatus == 0;
  return have;
}

// Entry i is the planned time of frame i, the indexing that VerifyClip expects.
std::vector<double> PlannedTimes(const NumberedSource& source) {
  std::vector<double> times;
  for (int i = 0; i < FrameCount(source); ++i) times.push_back(FrameTime(source, i));
  return times;
}

TEST(FrameCode, EveryIndexReadsBackAndAGreyPictureReadsAsForeign) {
  std::vector<std::uint8_t> picture(160 * 120);
  for (int index : {0, 1, 2, 77, 1000, 4095, kMaxFrameIndex}) {
    PaintFrameCode(index, 160, 120, picture.data());
    EXPECT_EQ(ReadFrameCode(picture.data(), 160, 120), index);
  }
  // Even mid-grey gives no cell a clear value, so it must read as -1 and not as some frame number.
  std::fill(picture.begin(), picture.end(), 128);
  EXPECT_EQ(ReadFrameCode(picture.data(), 160, 120), -1);
  // Clean cells with a wrong check are no frame either.
  PaintFrameCode(5, 160, 120, picture.data());
  // The XOR turns a value v into 255 - v, so the block changes sides but keeps its contrast. The
  // picture can then be refused only because its check no longer fits.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 32; ++x) picture[y * 160 + x] ^= 0xff;  // flips bit 0 only
  EXPECT_EQ(ReadFrameCode(picture.data(), 160, 120), -1);
}

class StandardSource : public ::testing::TestWithParam<NumberedSource> {};

TEST_P(StandardSource, ReadsBackWholeInOrderWithItsSoundInStep) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  const NumberedSource& source = GetParam();
  // Encoders differ between ffmpeg builds, so a source this one cannot make is skipped and not
  // failed.
  if (!CanEncode(source)) GTEST_SKIP() << "this ffmpeg cannot encode " << source.name;
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(MakeNumberedSource(source, path, error)) << error;
  const std::vector<double> times = PlannedTimes(source);
  const ClipReport report = VerifyClip(path, times);
  SCOPED_TRACE(source.name + ": " + report.Summary() + "\n" + report.decoderLog);
  ASSERT_TRUE(report.readable);
  EXPECT_EQ(CheckTiling({report}, 0, FrameCount(source) - 1), "");
  // Stops the test on a mismatch, because the loop below reads both lists with the same index.
  ASSERT_EQ(report.frames.size(), times.size());
  // A container need not start its pictures at time 0, so times are compared from the first
  // picture on. The 2 ms allowed leave room for containers that store whole milliseconds.
  const double start = report.frames.front().time;
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(report.frames[i].time - start, times[i], 0.002) << "frame " << i;
  }
  // Some containers cannot state the encoder's delay (MP3 in AVI, MP2 in MPEG): within one
  // audio frame then.
  ASSERT_TRUE(report.audioOffset.has_value());
  EXPECT_LT(std::abs(*report.audioOffset), kOneAudioFrame);
}

INSTANTIATE_TEST_SUITE_P(Sources, StandardSource, ::testing::ValuesIn(StandardSources()),
                         [](const auto& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so the dot
                           // before a file extension, for one, becomes an underscore.
                           for (char c : info.param.name) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

// Clips with a known fault, made by ffmpeg from one H.264 source.
struct FaultCase {
  const char* name;
  std::vector<std::string> filters;  // ffmpeg options between input and output
  int missing, repeated, foreign;
  // Positive is late and negative early, the same sign as audioOffset.
  double audioLate;                  // seconds
};

TEST(FrameVerifier, ReportsEachKindOfFault) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  NumberedSource source = StandardSources().front();
  source.seconds = 2.0;
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(MakeNumberedSource(source, path, error)) << error;
  const std::vector<double> times = PlannedTimes(source);
  // Each count follows from its filter. Dropping frames 10 and 11 leaves two missing. The 2 s
  // source has 50 frames, so doubling the rate shows each a second time and gives 50 repeats.
  // Painting over frame 7 counts twice, once as a foreign picture and once as a missing frame.
  // Cutting 40 ms off the front of the sound and restarting its clock makes it 40 ms early.
  const std::vector<FaultCase> cases = {
      {"clean", {}, 0, 0, 0, 0.0},
      {"two frames dropped", {"-vf", "select='not(between(n,10,11))'", "-fps_mode", "vfr"},
       2, 0, 0, 0.0},
      {"every frame twice", {"-vf", "fps=50"}, 0, 50, 0, 0.0},
      {"a grey picture", {"-vf", "drawbox=enable='eq(n,7)':color=gray:t=fill"}, 1, 0, 1, 0.0},
      {"sound 80 ms late", {"-af", "adelay=80:all=1"}, 0, 0, 0, 0.080},
      {"sound 40 ms early", {"-af", "atrim=start=0.04,asetpts=PTS-STARTPTS"}, 0, 0, 0, -0.040},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clip = folder.File(std::string(c.name) + ".mkv");
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-i", path};
    // ffmpeg applies options to the file named after them, so these have to stand between the
    // input and the output.
    argv.insert(argv.end(), c.filters.begin(), c.filters.end());
    // FLAC is lossless and adds no encoder delay, so the measured offset is the one the filter
    // made.
    argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-c:a",
                             "flac", clip});
    const PipeRun made = RunPiped(argv);
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    const ClipReport report = VerifyClip(clip, times);
    SCOPED_TRACE(report.Summary());
    EXPECT_EQ(report.missing, c.missing);
    EXPECT_EQ(report.repeated, c.repeated);
    EXPECT_EQ(report.foreign, c.foreign);
    // The damage stays clear of both ends in every case, so the first and last frames must still
    // be found.
    EXPECT_EQ(report.firstFrame, 0);
    EXPECT_EQ(report.lastFrame, FrameCount(source) - 1);
    ASSERT_TRUE(report.audioOffset.has_value());
    EXPECT_NEAR(*report.audioOffset, c.audioLate, 0.002);
  }
}

// A copy is the source to the pixel, an encode is close but not the same, and a painted-over
// picture is no frame of the source at all.
TEST(FrameVerifier, PsnrTellsCopiedPicturesFromEncodedAndForeignOnes) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  NumberedSource source = StandardSources().front();
  source.seconds = 1.0;
  // Only pictures are compared here, so the source is made without sound.
  source.audio = false;
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(MakeNumberedSource(source, path, error)) << error;
  // Makes a clip from the source with the given options and returns one PSNR value per picture, in
  // playing order.
  const auto make = [&](const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-i", path};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(folder.File(name));
    const PipeRun made = RunPiped(argv);
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    return PsnrAgainstSource(folder.File(name), path);
  };
  // Copying the stream only changes the container, so both files decode to the same pixels and
  // each value is infinite.
  const std::vector<double> copied = make("copy.mkv", {"-c:v", "copy"});
  ASSERT_EQ(static_cast<int>(copied.size()), FrameCount(source));
  for (double psnr : copied) EXPECT_TRUE(std::isinf(psnr)) << psnr;
  const std::vector<double> encoded =
      make("encoded.mkv", {"-vf", "drawbox=enable='eq(n,7)':color=gray:t=fill", "-c:v",
                           "libx264", "-preset", "veryfast", "-crf", "30"});
  ASSERT_EQ(static_cast<int>(encoded.size()), FrameCount(source));
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (i == 7) {
      EXPECT_EQ(encoded[i], -1.0);
    } else {
      // An infinite value would mean that the picture was not encoded again. Above 20 dB means a
      // mean squared difference below about 650, as 255 * 255 / 100 = 650.25.
      EXPECT_TRUE(std::isfinite(encoded[i]) && encoded[i] > 20.0) << i << ": " << encoded[i];
    }
  }
}

// Builds the report of a faultless clip without decoding anything: Holding(50, 99) has 50 frames
// at times 0 to 1.96 s and all fault counts at 0.
ClipReport Holding(int first, int last) {
  ClipReport clip;
  clip.readable = true;
  clip.firstFrame = first;
  clip.lastFrame = last;
  for (int i = first; i <= last; ++i) clip.frames.push_back({i, 0.04 * (i - first)});
  return clip;
}

TEST(CheckTiling, FindsGapsOverlapsAndShortEnds) {
  struct Case {
    const char* name;
    std::vector<ClipReport> clips;
    const char* fault;  // a piece of the expected fault text; empty: no fault
  };
  ClipReport damaged = Holding(50, 99);
  damaged.foreign = 1;
  // All cases are checked against frames 0 to 99. In the overlap case the first clip ends with 49,
  // so 50 is expected and 47 found; the short end stops at 98, one frame before the last.
  const std::vector<Case> cases = {
      {"tiled", {Holding(0, 49), Holding(50, 99)}, ""},
      {"overlap", {Holding(0, 49), Holding(47, 99)}, "expected 50 (overlap)"},
      {"gap", {Holding(0, 49), Holding(51, 99)}, "expected 50 (gap)"},
      {"late start", {Holding(1, 49), Holding(50, 99)}, "expected 0 (gap)"},
      {"short end", {Holding(0, 49), Holding(50, 98)}, "end with frame 98, expected 99"},
      {"long end", {Holding(0, 49), Holding(50, 100)}, "end with frame 100, expected 99"},
      {"garbage inside", {Holding(0, 49), damaged}, "foreign 1"},
  };
  for (const Case& c : cases) {
    const std::string faults = CheckTiling(c.clips, 0, 99);
    if (*c.fault == '\0') {
      EXPECT_EQ(faults, "") << c.name;
    } else {
      // Only a piece of the text is looked for, since the full report also names the clip and the
      // frame found.
      EXPECT_NE(faults.find(c.fault), std::string::npos) << c.name << ": " << faults;
    }
  }
}

}  // namespace
}  // namespace quillet::testing
