// SPDX-License-Identifier: GPL-3.0-or-later
// Clips cut by the built vadu, as the planner bounds them, checked frame by frame: every
// split mode over every kind of source, re-encoded with two profiles' options, tiles the
// marked range with no frame lost, repeated or damaged, and the sound in step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "engine/clip_planner.h"
#include "engine/command_line.h"
#include "media/media_probe.h"
#include "protocol/shared_map.h"
#include "protocol/status_block.h"
#include "frame_verifier.h"
#include "numbered_media.h"
#include "pipe_run.h"
#include "temp_folder.h"
#include "unclean_sources.h"

namespace quillet {
namespace {

using testing::ClipReport;
using testing::NumberedSource;
using testing::TempFolder;

constexpr double kOneAudioFrame = 0.024;  // the longest here: 1152 samples at 48 kHz

bool HaveFfmpeg() {
  static const bool have = testing::RunPiped({"ffmpeg", "-version"}).exitStatus == 0;
  return have;
}

std::string Seconds(double s) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

std::string RateText(const NumberedSource& source) {
  if (source.rateDen == 1001) return std::to_string(source.rateNum / 1000) + "000/1001";
  return Seconds(static_cast<double>(source.rateNum) / source.rateDen);
}

// Profiles' filled templates; the frame rate is the source's, as the window fills it, unless
// the profile fixes a rate of its own (phones at 15 fps, discs at 29.97).
struct Profile {
  const char* name;
  const char* extension;
  std::string (*words)(const std::string& rate);
  double fixedRate = 0.0;  // frames a second; 0: the source's
};
const Profile kProfiles[] = {
    {"xvid avi", ".avi",
     [](const std::string& rate) {
       return "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:vqmin=3:keyint=250:acodec=mp3:"
              "abitrate=128 -ffourcc XVID -vf scale=160:120 -ofps " + rate +
              " -oac lavc -srate 48000 -channels 2 -af volume=0 -of avi";
     }},
    {"h264 mp4", ".mp4",
     [](const std::string& rate) {
       return "-ovc lavc -lavcopts vcodec=h264:vbitrate=600:keyint=250:acodec=aac:abitrate=128 "
              "-vf scale=320:240 -ofps " + rate +
              " -oac lavc -srate 48000 -channels 2 -af volume=0 -of lavf -lavfopts format=mp4";
     }},
    // The shipped AVI profiles' MP3 at 44.1 kHz: AVI cannot tell the player to skip the
    // encoder's 25 ms of priming.
    {"divx avi 44100 Hz", ".avi",
     [](const std::string& rate) {
       return "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:keyint=250:acodec=mp3:"
              "abitrate=128 -ffourcc DX50 -vf scale=160:120 -ofps " +
              rate + " -oac lavc -srate 44100 -channels 2 -af volume=0 -of avi";
     }},
    {"3gp 15 fps", ".3gp",
     [](const std::string&) -> std::string {
       return "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=300:keyint=250:acodec=aac:abitrate=64 "
              "-vf scale=176:144 -ofps 15 -oac lavc -srate 22050 -channels 2 -af volume=0 "
              "-of lavf -lavfopts format=3gp";
     },
     15.0},
    {"svcd 29.97 fps", ".mpg",
     [](const std::string&) -> std::string {
       return "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=1500:vrc_maxrate=2500:"
              "vrc_buf_size=1835:keyint=18:acodec=mp2:abitrate=224 -vf scale=480:480 "
              "-ofps 30000/1001 -oac lavc -srate 44100 -channels 2 -af volume=0 -of mpeg "
              "-mpegopts format=xsvcd";
     },
     30000.0 / 1001},
};

struct VaduRun {
  int resultCode = -1;
  std::string log;
  double rangePosition = 0.0;  // as the run left it
};

// One clip through the tool, with a status record as the job prepares it.
VaduRun RunVadu(const std::string& input, const std::string& window, const std::string& words,
                const std::string& output, double rangeLength = 0.0, double rangePosition = 0.0) {
  static int runs = 0;
  const std::string region =
      "QuilletFrameCut_" + std::to_string(::getpid()) + "_" + std::to_string(++runs);
  SharedMap map;
  EXPECT_TRUE(map.Open(region));
  StatusBlock& block = *map.Block();
  StoreShared(block.resultCode, 77);
  block.rangeLength = rangeLength;
  block.rangePosition = rangePosition;
  std::vector<std::string> argv = {QUILLET_vadu_PATH};
  for (std::string& arg :
       SplitCommandLine(" -sfm " + region + " \"" + EscapeQuoted(input) + "\" " + window + " " +
                        words + " -o \"" + EscapeQuoted(output) + "\"")) {
    argv.push_back(std::move(arg));
  }
  VaduRun run;
  tools::ChildProcess child;
  std::string error;
  if (!child.Start(argv, {}, error)) {
    ADD_FAILURE() << error;
    return run;
  }
  while (child.Poll(100, [&](tools::ChildProcess::Stream, std::string_view line) {
    run.log.append(line).append("\n");
  })) {
  }
  child.Wait();
  run.resultCode = LoadShared(block.resultCode);
  run.rangePosition = block.rangePosition;
  return run;
}

struct Mode {
  const char* name;
  int mode;
  double markStart, markEnd;
  double value;  // clips or seconds
};
// Marks off the frame grid on purpose; every N seconds leaves remainders both short enough
// to join the last clip and long enough for a clip of its own.
const Mode kModes[] = {
    {"one block from the middle", kSplitOneBlock, 0.73, 2.41, 0},
    {"three equal clips", kSplitIntoClips, 0.21, 2.95, 3},
    {"every second, small remainder", kSplitEverySeconds, 0.5, 2.52, 1},
    {"every second, clip of a remainder", kSplitEverySeconds, 0.1, 2.71, 1},
};

// Frame numbers of the source frames in [start, end), by the times the source file gives
// them (as a player shows them): an AVI with B-frames shows its first frame one frame late.
std::pair<int, int> FramesWithin(const std::vector<double>& times, double start, double end) {
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(times.size()); ++i) {
    const double t = times[i];
    if (t < start - 1e-4 || t >= end - 1e-4) continue;
    if (first < 0) first = i;
    last = i;
  }
  return {first, last};
}

// Every clip the planner makes of `request`, cut by the tool into STEM_k EXTENSION and read
// back frame by frame; stops at the first clip the tool does not make. Each clip's report and
// the tool's log go into `summaries`.
std::vector<ClipReport> CutAndVerify(const SplitRequest& request, const std::string& words,
                                     const std::string& stem, const std::string& extension,
                                     const std::vector<double>& times, std::string& summaries) {
  std::vector<ClipReport> reports;
  const int count = CountClips(request);
  for (int i = 0; i < count; ++i) {
    const ClipJob clip = PlanClip(request, count, i, 0.0);
    const std::string output = stem + "_" + std::to_string(i) + extension;
    const VaduRun run = RunVadu(request.sourcePath,
                                "-ss " + Seconds(clip.startSeconds) + " -endpos " +
                                    Seconds(clip.lengthSeconds),
                                words, output);
    if (run.resultCode != kToolDone) {
      summaries += "  clip " + std::to_string(i) + " failed:\n" + run.log;
      break;
    }
    reports.push_back(testing::VerifyClip(output, times));
    summaries += "  clip " + std::to_string(i) + ": " + reports.back().Summary() + "\n" + run.log;
  }
  return reports;
}

struct CutCase {
  NumberedSource source;
  Profile profile;
};

class CutEverySource : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutEverySource, ClipsOfEveryModeTileTheMarkedFrames) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  NumberedSource source = GetParam().source;
  const Profile& profile = GetParam().profile;
  if (!testing::CanEncode(source)) GTEST_SKIP() << "this ffmpeg cannot encode " << source.name;
  source.seconds = 3.0;
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;
  // The sound is judged against the times the frames were made for; which frames a range
  // holds, by the times the file gives them.
  std::vector<double> times;
  for (int i = 0; i < testing::FrameCount(source); ++i) times.push_back(testing::FrameTime(source, i));
  const std::vector<double> shownTimes = testing::ReadFrameTimes(path);
  ASSERT_EQ(shownTimes.size(), times.size());
  // Some containers cannot state an encoder's delay (MP2 in MPEG, MP3 in AVI): the source
  // may play its sound up to an audio frame off already, and a clip into such a container
  // adds its own encoder's delay. A clip is in step when within one audio frame of the
  // picture, or of the source as it plays.
  const double sourceOffset = testing::VerifyClip(path, times).audioOffset.value_or(0.0);
  // A variable-rate source comes out at a constant rate: its average.
  const std::string rate =
      source.variableRate ? Seconds(source.rateNum * 2.0 / 3.0 / source.rateDen) : RateText(source);
  const double sourcePeriod = static_cast<double>(source.rateDen) / source.rateNum;
  const double outputPeriod = profile.fixedRate > 0.0 ? 1.0 / profile.fixedRate
                              : source.variableRate   ? 1.5 * sourcePeriod
                                                      : sourcePeriod;
  const bool rateChanges = source.variableRate || std::abs(outputPeriod - sourcePeriod) > 1e-6;
  // The most source frames that one output frame may move on by: the rates' own, at the
  // source's closest frames.
  const int longestStep = static_cast<int>(std::ceil(outputPeriod / sourcePeriod - 0.01));
  // An output frame shows the latest source frame whose time rounds to it or to an earlier
  // one: up to half an output period late or, where the source's frames lie further apart
  // than the output's (a rate raised, a variable source's long frames), up to that gap less
  // half an output period early.
  const double longestGap = source.variableRate ? 2.0 * sourcePeriod : sourcePeriod;
  const double pickBound =
      (profile.fixedRate > 0.0 ? std::max(outputPeriod / 2, longestGap - outputPeriod / 2)
                               : outputPeriod / 2) +
      1e-3;

  for (const Mode& mode : kModes) {
    SCOPED_TRACE(std::string(mode.name) + ", " + source.name + ", " + profile.name);
    SplitRequest request;
    request.sourcePath = path;
    request.outputFolder = folder.path();
    request.split.mode = mode.mode;
    request.markStart = mode.markStart;
    request.markEnd = mode.markEnd;
    request.split.clips = mode.value;
    request.split.seconds = mode.value;
    ASSERT_GT(CountClips(request), 0);
    std::string summaries;
    const std::vector<ClipReport> reports =
        CutAndVerify(request, profile.words(rate), folder.File(mode.name), profile.extension,
                     times, summaries);
    SCOPED_TRACE(summaries);
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(CountClips(request)));
    const auto [first, last] = FramesWithin(shownTimes, mode.markStart, mode.markEnd);
    if (!rateChanges) {
      EXPECT_EQ(testing::CheckTiling(reports, first, last), "");
    } else {
      // Frames are held or dropped to make the new rate; each output frame must still show
      // a source frame near its time, and at a seam the next clip goes on from the frame
      // after the last one shown, by no more than the rates' own step.
      int previous = first - 1;
      for (std::size_t k = 0; k < reports.size(); ++k) {
        const ClipReport& clip = reports[k];
        SCOPED_TRACE("clip " + std::to_string(k));
        EXPECT_EQ(clip.foreign, 0);
        EXPECT_EQ(clip.decodeErrors, 0) << clip.decoderLog;
        EXPECT_LE(testing::LargestPickError(clip, times), pickBound);
        if (k == 0) {
          EXPECT_EQ(clip.firstFrame, first);
        } else {
          EXPECT_GT(clip.firstFrame, previous) << "a frame shown twice";
          EXPECT_LE(clip.firstFrame, previous + longestStep) << "a frame left out";
        }
        previous = clip.lastFrame;
      }
      EXPECT_GT(previous, last - longestStep);
      EXPECT_LE(previous, last);
    }
    for (const ClipReport& clip : reports) {
      if (!source.audio) break;
      ASSERT_TRUE(clip.audioOffset.has_value());
      EXPECT_LT(std::min(std::abs(*clip.audioOffset), std::abs(*clip.audioOffset - sourceOffset)),
                kOneAudioFrame)
          << "the source's own offset: " << sourceOffset;
    }
  }
}

std::vector<CutCase> AllCases() {
  std::vector<NumberedSource> sources = testing::StandardSources();
  // A program stream without sound: its times start at its first picture, 0.54 s, and ffmpeg
  // guesses them after a seek unless it keeps them (-copyts).
  NumberedSource silent{"mpeg2 no sound.mpg",
                        {"-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-q:v", "4", "-pix_fmt",
                         "yuv420p", "-f", "vob"}};
  silent.audio = false;
  sources.push_back(silent);
  std::vector<CutCase> cases;
  for (const NumberedSource& source : sources) {
    for (const Profile& profile : kProfiles) cases.push_back({source, profile});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, CutEverySource, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                           std::string name = info.param.source.name + " " + info.param.profile.name;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A source whose key frames do not decode on their own: intra refresh flags a P frame as
// the point to start from, and pictures only come out whole once the refresh has swept over
// the picture. Cut after its first key frame, clips come out whole or the tool says why.
TEST(CutFrames, KeyFramesThatDoNotDecodeAloneGiveWholeClips) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  NumberedSource source{"intra refresh.mp4",
                        {"-c:v", "libx264", "-preset", "veryfast", "-x264-params",
                         "intra-refresh=1:keyint=25", "-pix_fmt", "yuv420p", "-c:a", "aac"}};
  source.seconds = 4.0;
  if (!testing::CanEncode(source)) GTEST_SKIP() << "this ffmpeg cannot encode H.264";
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;
  std::vector<double> times;
  for (int i = 0; i < testing::FrameCount(source); ++i) times.push_back(testing::FrameTime(source, i));
  // Bounds just after key frames (every 25 frames or so), where a plain seek starts late.
  const double bounds[] = {1.1, 2.15, 3.2};
  std::vector<ClipReport> reports;
  std::string summaries;
  for (int i = 0; i + 1 < 3; ++i) {
    const std::string output = folder.File("clip" + std::to_string(i) + ".mp4");
    const VaduRun run =
        RunVadu(path, "-ss " + Seconds(bounds[i]) + " -endpos " + Seconds(bounds[i + 1] - bounds[i]),
                kProfiles[1].words("25.000000"), output);
    if (run.resultCode != kToolDone) {
      // A refusal must say why, on the log's last line, and leave no clip behind.
      EXPECT_EQ(run.resultCode, kToolFailed);
      EXPECT_NE(run.log.find("does not decode cleanly"), std::string::npos) << run.log;
      EXPECT_FALSE(std::filesystem::exists(output));
      return;
    }
    reports.push_back(testing::VerifyClip(output, times));
    summaries += "  clip " + std::to_string(i) + ": " + reports.back().Summary() + "\n" + run.log;
  }
  SCOPED_TRACE(summaries);
  EXPECT_EQ(testing::CheckTiling(reports, 28, 79), "");
}

// Clips of N MiB over a long source, run as the job runs them: each starts where the one
// before it stopped, all but the last fill the limit to within 1 KiB, and together they hold
// every frame of the range up to its end.
// Each container states a clip's playing time its own way (FLV states none per stream, ASF
// only the file's): the next clip starts where the last one's pictures ended all the same.
struct SizeCase {
  const char* name;
  const char* extension;
  double seconds;  // of the source
  double markStart, markEnd;
  const char* words;
};
const SizeCase kSizeCases[] = {
    {"xvid avi", ".avi", 140.0, 0.5, 139.9,
     "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=250:keyint=250:acodec=mp3:abitrate=64 "
     "-ffourcc XVID -vf scale=160:120 -ofps 25.000000 -oac lavc -srate 48000 -channels 2 "
     "-af volume=0 -of avi"},
    {"flv", ".flv", 40.0, 0.73, 39.3,
     "-ovc lavc -lavcopts vcodec=flv:vbitrate=800:acodec=mp3:abitrate=64 -vf scale=320:240 "
     "-ofps 25.000000 -oac lavc -srate 44100 -channels 2 -af volume=0 -of lavf"},
    {"wmv", ".wmv", 40.0, 0.73, 39.3,
     "-ovc lavc -lavcopts vcodec=wmv2:vbitrate=800:acodec=wmav2:abitrate=64 -vf scale=320:240 "
     "-ofps 25.000000 -oac lavc -srate 44100 -channels 2 -af volume=0 -of lavf "
     "-lavfopts format=wmv"},
    // Constant quality states no rate, and Matroska holds a whole cluster before writing it.
    {"h264 crf mkv", ".mkv", 40.0, 0.73, 39.3,
     "-ovc lavc -lavcopts vcodec=h264:vcrf=4:vpreset=veryfast:acodec=aac:abitrate=128 "
     "-vf scale=640:480 -ofps 25.000000 -oac lavc -srate 48000 -channels 2 -af volume=0 "
     "-of lavf -lavfopts format=matroska"},
};

TEST(CutFrames, SizeLimitedClipsTileTheRangeToItsEnd) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  for (const SizeCase& size : kSizeCases) {
    SCOPED_TRACE(size.name);
    NumberedSource source{"long.avi", {"-c:v", "mpeg4", "-q:v", "6", "-g", "50", "-c:a",
                                       "libmp3lame", "-b:a", "64k"}};
    source.seconds = size.seconds;
    if (std::string(size.extension) != ".avi") {
      source.width = 320;
      source.height = 240;
    }
    TempFolder folder;
    const std::string path = folder.File(source.name);
    std::string error;
    ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;
    const std::vector<double> times = testing::ReadFrameTimes(path);
    const double range = size.markEnd - size.markStart;
    double position = 0.0;
    std::vector<ClipReport> reports;
    std::vector<std::uintmax_t> sizes;
    std::string summaries;
    for (int i = 0; i < 30 && position < range; ++i) {
      const std::string output = folder.File("clip" + std::to_string(i) + size.extension);
      const VaduRun run =
          RunVadu(path, "-ss " + Seconds(size.markStart + position) + " -endpos 1mb",
                  size.words, output, range, position);
      ASSERT_EQ(run.resultCode, kToolDone) << run.log;
      position = run.rangePosition;
      sizes.push_back(std::filesystem::file_size(output));
      reports.push_back(testing::VerifyClip(output, times));
      summaries += "  clip " + std::to_string(i) + ": " + std::to_string(sizes.back()) +
                   " bytes, " + reports.back().Summary() + "\n";
      if (sizes.back() + 1024 < 1048576) break;  // short: the job ends here
    }
    SCOPED_TRACE(summaries);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_DOUBLE_EQ(position, range);
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
      EXPECT_GE(sizes[i], 1048576u - 1024) << "clip " << i;
      EXPECT_LE(sizes[i], 1048576u) << "clip " << i;
    }
    const auto [first, last] = FramesWithin(times, size.markStart, size.markEnd);
    EXPECT_EQ(testing::CheckTiling(reports, first, last), "");
  }
}

// Camera and screen recordings often begin their sound after their picture, or stop it
// before. Cut across the sound's ends, the clips are still made, tile the range, and hold the
// sound the source has in their range (none outside it).
TEST(CutFrames, SoundThatBeginsLateOrEndsEarlyIsCutWithThePicture) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  struct Case {
    const char* name;
    NumberedSource source;
    std::string words;
    const char* extension;
    // Clips across the sound's ends and after its end. The key-frame copies start on key
    // frames; the Xvid's keep clear of its first and last frames, which its encoder leaves
    // out of the source itself.
    double markStart, markEnd;
    double soundFrom, soundEnd;
    bool bySize = false;  // clips of 1 MB, one after another from where the last one stopped
  };
  const NumberedSource h264{"sound ends early.mp4",
                            {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-bf", "2",
                             "-c:a", "aac"}};
  // Xvid's packed B-frames, with the index's key flag on the empty picture after each pair.
  const NumberedSource xvid{"sound ends early.avi",
                            {"-c:v", "libxvid", "-g", "30", "-bf", "2", "-q:v", "4", "-pix_fmt",
                             "yuv420p", "-c:a", "libmp3lame", "-b:a", "96k"}};
  const std::string copy = "-ovc copy -oac copy -of lavf -cut ";
  const Case cases[] = {
      {"key-frame copy", h264, copy + "keyframe", ".mp4", 0.0, 4.0, 0.0, 2.5},
      {"exact copy", h264, copy + "exact", ".mp4", 0.3, 4.0, 0.0, 2.5},
      {"exact copy of packed b-frames", xvid, copy + "exact", ".avi", 0.3, 3.8, 0.0, 2.5},
      {"encoded again", xvid, kProfiles[1].words("25"), kProfiles[1].extension, 0.3, 3.8, 0.0,
       2.5},
      {"key-frame copy, late sound", h264, copy + "keyframe", ".mp4", 0.0, 4.0, 0.6, 3.1},
      {"exact copy, late sound", h264, copy + "exact", ".mp4", 0.3, 4.0, 0.6, 3.1},
      {"encoded again, late sound", h264, kProfiles[1].words("25"), kProfiles[1].extension, 0.3,
       4.0, 0.6, 3.1},
      {"copy of 1 MB clips", h264, "-ovc copy -oac copy -of lavf", ".mp4", 0.0, 4.0, 0.0, 2.5,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedSource source = c.source;
    if (!testing::CanEncode(source)) continue;
    source.seconds = 4.0;
    source.soundFrom = c.soundFrom;
    source.soundSeconds = c.soundEnd - c.soundFrom;
    TempFolder folder;
    const std::string path = folder.File(source.name);
    std::string error;
    ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;
    const std::vector<double> times = testing::ReadFrameTimes(path);
    SplitRequest request;
    request.sourcePath = path;
    request.outputFolder = folder.path();
    request.split.mode = kSplitEverySeconds;
    request.split.seconds = 1;
    request.markStart = c.markStart;
    request.markEnd = c.markEnd;
    std::string summaries;
    std::vector<ClipReport> reports;
    if (c.bySize) {
      const double range = c.markEnd - c.markStart;
      double position = 0.0;
      for (int k = 0; k < 12 && position < range; ++k) {
        const std::string output = folder.File("clip_" + std::to_string(k) + c.extension);
        const VaduRun run = RunVadu(path, "-ss " + Seconds(c.markStart + position) + " -endpos 1mb",
                                    c.words, output, range, position);
        ASSERT_EQ(run.resultCode, kToolDone) << run.log;
        position = run.rangePosition;
        reports.push_back(testing::VerifyClip(output, times));
      }
    } else {
      reports = CutAndVerify(request, c.words, folder.File("clip"), c.extension, times, summaries);
      ASSERT_EQ(reports.size(), static_cast<std::size_t>(CountClips(request))) << summaries;
    }
    SCOPED_TRACE(summaries);
    const auto [first, last] = FramesWithin(times, request.markStart, request.markEnd);
    EXPECT_EQ(testing::CheckTiling(reports, first, last), "");
    for (std::size_t k = 0; k < reports.size(); ++k) {
      SCOPED_TRACE("clip " + std::to_string(k));
      const std::string clip = folder.File("clip_" + std::to_string(k) + c.extension);
      media::MediaFacts facts;
      ASSERT_TRUE(media::ProbeMedia(clip, media::kProbeSoundSpan, facts, error)) << error;
      const double from = times[reports[k].firstFrame];
      const double end = times[reports[k].lastFrame] + 0.04;
      const double held = std::max(0.0, std::min(c.soundEnd, end) - std::max(from, c.soundFrom));
      const double sound = facts.hasAudio ? facts.soundEndSeconds - facts.soundStartSeconds : 0.0;
      EXPECT_NEAR(sound, held, 2 * kOneAudioFrame);
    }
  }
}

// A lower frame rate shows, for each output frame, the source frame nearest its time.
TEST(CutFrames, ALowerFrameRatePicksTheNearestFrames) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  NumberedSource source = testing::StandardSources().front();
  source.seconds = 3.0;
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;
  std::vector<double> times;
  for (int i = 0; i < testing::FrameCount(source); ++i) times.push_back(testing::FrameTime(source, i));
  for (const char* rate : {"15.000000", "24000/1001"}) {
    SCOPED_TRACE(rate);
    // A clip never takes a name that is already there: one file per rate.
    const std::string output = folder.File(std::string("slow ") + (rate[0] == '1' ? "15" : "23.976") + ".mp4");
    const VaduRun run = RunVadu(path, "-ss 0.400000 -endpos 2.000000", kProfiles[1].words(rate), output);
    ASSERT_EQ(run.resultCode, kToolDone) << run.log;
    const ClipReport clip = testing::VerifyClip(output, times);
    SCOPED_TRACE(clip.Summary());
    EXPECT_EQ(clip.foreign, 0);
    EXPECT_EQ(clip.firstFrame, 10);
    const double period = std::string(rate) == "15.000000" ? 1.0 / 15 : 1001.0 / 24000;
    EXPECT_LE(testing::LargestPickError(clip, times), period / 2 + 1e-3);
    ASSERT_TRUE(clip.audioOffset.has_value());
    EXPECT_LT(std::abs(*clip.audioOffset), period / 2);
  }
}

// Past the first 100 s the time of a 30 or 29.97 fps frame takes more than six digits: a clip
// starting there must still begin on its first frame, not on the one after it.
TEST(CutFrames, ClipsLateInALongSourceBeginOnTheirFirstFrame) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  for (const auto& [num, den] : {std::pair{30, 1}, std::pair{30000, 1001}}) {
    NumberedSource source = testing::StandardSources().front();
    source.rateNum = num;
    source.rateDen = den;
    source.seconds = 127.0;
    SCOPED_TRACE(RateText(source));
    TempFolder folder;
    const std::string path = folder.File(source.name);
    std::string error;
    ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;
    std::vector<double> times;
    for (int i = 0; i < testing::FrameCount(source); ++i) times.push_back(testing::FrameTime(source, i));
    SplitRequest request;
    request.sourcePath = path;
    request.outputFolder = folder.path();
    request.split.mode = kSplitIntoClips;
    request.markStart = 120.0;
    request.markEnd = 126.7;  // the two clips meet at 123.35 s, between two frames
    request.split.clips = 2;
    std::string summaries;
    const std::vector<ClipReport> reports = CutAndVerify(
        request, kProfiles[1].words(RateText(source)), folder.File("late"), ".mp4", times,
        summaries);
    SCOPED_TRACE(summaries);
    ASSERT_EQ(reports.size(), 2u);
    const auto [first, last] = FramesWithin(testing::ReadFrameTimes(path), 120.0, 126.7);
    EXPECT_EQ(testing::CheckTiling(reports, first, last), "");
  }
}

// Sources whose flagged key frames do not all decode on their own, and everyday MPEG and AVI
// files (unclean_sources.h), copied by every way of cutting a copy into their own container. Every clip the tool makes decodes without a complaint and the
// clips follow one another frame after frame; a clip the tool cannot make is refused with a
// reason and leaves no file. A key-frame copy starts on a picture that decodes on its own, so
// its clips may begin after the mark and end after the range.
struct CopyWay {
  const char* name;
  const char* words;
  bool bySize;    // clips of 1 MB, one after another from where the last one stopped
  bool exact;     // the clips hold the marked frames exactly
  bool oneBlock;  // one clip over the whole mark, as the job's only clip
};
const CopyWay kCopyWays[] = {
    {"key-frame cut", "-ovc copy -oac copy -of lavf -cut keyframe", false,
     false, false},
    {"key-frame cut of one block", "-ovc copy -oac copy -of lavf -cut keyframe",
     false, false, true},
    {"exact cut", "-ovc copy -oac copy -of lavf -cut exact", false, true,
     false},
    {"every 1 MB", "-ovc copy -oac copy -of lavf", true, false, false},
};

}  // namespace
}  // namespace quillet

namespace quillet::testing {
// The source's name in the test's messages, not its bytes.
void PrintTo(const UncleanSource& unclean, std::ostream* out) { *out << unclean.source.name; }
}  // namespace quillet::testing

namespace quillet {
namespace {

class CopyUncleanKeyFrames : public ::testing::TestWithParam<testing::UncleanSource> {};

// How many of a file's video packets are flagged as key frames.
int FlaggedKeyFrames(const std::string& path) {
  const testing::PipeRun run = testing::RunPiped({"ffprobe", "-v", "error", "-select_streams",
                                                  "v:0", "-show_entries", "packet=flags", "-of",
                                                  "csv=p=0", path[0] == '/' ? path : "./" + path});
  return static_cast<int>(std::count(run.out.begin(), run.out.end(), 'K'));
}

// The pictures that really start a decode in the sources whose other pictures are flagged:
// their IDRs, every 50 frames.
constexpr int kCleanPointEvery = 50;

TEST_P(CopyUncleanKeyFrames, ClipsDecodeCleanlyAndFollowOneAnother) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  const testing::UncleanSource& unclean = GetParam();
  if (!testing::CanEncode(unclean.source)) GTEST_SKIP() << "this ffmpeg cannot encode " << unclean.source.name;
  TempFolder folder;
  const std::string path = folder.File(unclean.source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeUncleanSource(unclean, path, folder.path(), error)) << error;
  const std::vector<double> times = testing::ReadFrameTimes(path);
  constexpr double kMarkStart = 0.52, kMarkEnd = 4.3;
  const auto [first, last] = FramesWithin(times, kMarkStart, kMarkEnd);
  ASSERT_GE(first, 0);
  const std::string extension = std::filesystem::path(path).extension().string();
  for (const CopyWay& way : kCopyWays) {
    SCOPED_TRACE(way.name);
    std::vector<ClipReport> reports;
    std::string summaries;
    bool refused = false;
    const auto judge = [&](const VaduRun& run, const std::string& output, int clip) {
      summaries += "  clip " + std::to_string(clip) + ": ";
      if (run.resultCode != kToolDone) {
        // Said why on the log's last line, and nothing left behind. Said before the clip was
        // written: a clip that fails the tool's own check was cut wrongly.
        EXPECT_EQ(run.resultCode, kToolFailed) << run.log;
        EXPECT_FALSE(std::filesystem::exists(output)) << run.log;
        EXPECT_EQ(run.log.find("is no whole clip"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("the written clip"), std::string::npos) << run.log;
        summaries += "refused\n" + run.log;
        refused = true;
        return false;
      }
      reports.push_back(testing::VerifyClip(output, times));
      summaries += reports.back().Summary() + "\n" + run.log;
      // A copied picture that does not decode on its own is no key frame of the clip: only
      // the source's clean points keep their flag.
      if (unclean.flagEvery > 0 && !way.exact && !way.bySize) {
        const ClipReport& clip = reports.back();
        const int cleanPoints = clip.lastFrame / kCleanPointEvery -
                                (clip.firstFrame + kCleanPointEvery - 1) / kCleanPointEvery + 1;
        EXPECT_EQ(FlaggedKeyFrames(output), cleanPoints) << clip.Summary();
      }
      return true;
    };
    if (way.bySize) {
      double position = 0.0;
      const double range = kMarkEnd - kMarkStart;
      for (int i = 0; i < 12 && position < range; ++i) {
        const std::string output = folder.File("size" + std::to_string(i) + extension);
        const VaduRun run = RunVadu(path, "-ss " + Seconds(kMarkStart + position) + " -endpos 1mb",
                                    way.words, output, range, position);
        if (!judge(run, output, i)) break;
        position = run.rangePosition;
      }
    } else if (way.oneBlock) {
      // The status record's range as long as the clip: the job's only clip.
      const std::string output = folder.File(std::string(way.name) + extension);
      const VaduRun run = RunVadu(path, "-ss " + Seconds(kMarkStart) + " -endpos " +
                                            Seconds(kMarkEnd - kMarkStart),
                                  way.words, output, kMarkEnd - kMarkStart);
      judge(run, output, 0);
    } else {
      SplitRequest request;
      request.sourcePath = path;
      request.outputFolder = folder.path();
      request.split.mode = kSplitIntoClips;
      request.markStart = kMarkStart;
      request.markEnd = kMarkEnd;
      request.split.clips = 2;
      for (int i = 0; i < CountClips(request); ++i) {
        const ClipJob clip = PlanClip(request, CountClips(request), i, 0.0);
        const std::string output = folder.File(std::string(way.name) + std::to_string(i) + extension);
        const VaduRun run = RunVadu(path, "-ss " + Seconds(clip.startSeconds) + " -endpos " +
                                              Seconds(clip.lengthSeconds),
                                    way.words, output);
        if (!judge(run, output, i)) break;
      }
    }
    SCOPED_TRACE(summaries);
    if (refused && !way.exact) {
      // No picture after the mark decodes on its own; what was made before is still whole.
      for (const ClipReport& clip : reports) {
        EXPECT_EQ(clip.foreign + clip.decodeErrors + clip.repeated + clip.missing, 0)
            << clip.Summary();
      }
      continue;
    }
    if (way.exact && !unclean.exactCut) {
      // Said so, with the way that can split it.
      EXPECT_TRUE(refused);
      EXPECT_NE(summaries.find("the key-frame cut can split this video"), std::string::npos);
      continue;
    }
    ASSERT_FALSE(reports.empty());
    ASSERT_FALSE(refused);
    const int from = way.exact ? first : reports.front().firstFrame;
    const int to = way.exact ? last : std::max(last, reports.back().lastFrame);
    EXPECT_EQ(testing::CheckTiling(reports, from, to), "");
    // The job's only clip shows up to the range's last frame and no further: the pictures
    // after it that those before lean on are carried hidden.
    if (way.oneBlock) {
      EXPECT_EQ(reports.back().lastFrame, last);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneFiles, CopyUncleanKeyFrames,
                         ::testing::ValuesIn(testing::UncleanSources()), [](const auto& info) {
                           std::string name = info.param.source.name;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace quillet
