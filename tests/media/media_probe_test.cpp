// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what a file holds: the parser on ffprobe's own text, then the whole probe on small
// generated files of the kinds users bring.
#include "media/media_probe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/captured_run.h"
#include "temp_folder.h"

namespace quillet::media {
namespace {

using testing::TempFolder;

// Callers here look at exitStatus alone. What a command made is judged later, by probing the file
// it wrote.
platform::CapturedRun RunCapture(const std::vector<std::string>& argv) {
  return platform::RunCaptured(argv);
}

// The generated-file tests need both programs: ffmpeg to make the files and ffprobe to read them.
// The static runs the check once per process, and ffprobe is not tried when ffmpeg already failed.
bool HaveFfmpeg() {
  static const bool have = RunCapture({"ffmpeg", "-version"}).exitStatus == 0 &&
                           RunCapture({"ffprobe", "-version"}).exitStatus == 0;
  return have;
}

TEST(MediaProbeParse, FlatText) {
  // One ffprobe text and the facts it must give. The display size is what a viewer sees, after
  // pixel aspect, rotation and rounding to even, so it can differ from the width and height in the
  // text.
  struct Case {
    const char* name;
    std::string text;
    int displayWidth, displayHeight, rotation;
    bool vfr, interlaced;
    // Eight is also the answer when the text names no pixel format, as in the rows built on
    // video1080 alone.
    int bits;
    std::string audioCodec;
    // Counts every audio stream in the text, not just the chosen one: the cover art row has two,
    // though the codec reported is that of the second.
    int audioStreams;
  };
  // This base leaves out avg_frame_rate on purpose for the rows below: with nothing to compare
  // against r_frame_rate, the rate must count as constant. A row that wants a drifting rate
  // appends its own average, such as 29727/1000 against 30/1.
  const std::string video1080 =
      "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n"
      "streams.stream.0.codec_name=\"h264\"\nstreams.stream.0.width=1920\n"
      "streams.stream.0.height=1080\nstreams.stream.0.r_frame_rate=\"30/1\"\n";
  // Worked numbers: a side data rotation of -90 is reported as 90, while the old tag's 270 stays
  // 270, and both swap 1920x1080 to 1080x1920. Aspect scales the width alone: 720 * 64 / 45 = 1024
  // and 720 * 8 / 9 = 640. An aspect of 0:1 means unknown and leaves the width, so 321x241 becomes
  // 322x242 by rounding alone.
  const std::vector<Case> cases = {
      {"display matrix turns a landscape store upright",
       video1080 + "streams.stream.0.avg_frame_rate=\"30/1\"\n"
                   "streams.stream.0.side_data_list.side_data.0.rotation=-90\n",
       1080, 1920, 90, false, false, 8, "", 0},
      {"old rotate tag",
       video1080 + "streams.stream.0.tags.rotate=\"270\"\n", 1080, 1920, 270, false, false, 8, "", 0},
      {"upside down keeps its size",
       video1080 + "streams.stream.0.side_data_list.side_data.0.rotation=180\n", 1920, 1080, 180,
       false, false, 8, "", 0},
      {"anamorphic PAL widens",
       "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=720\n"
       "streams.stream.0.height=576\nstreams.stream.0.sample_aspect_ratio=\"64:45\"\n"
       "streams.stream.0.field_order=\"tt\"\nstreams.stream.0.pix_fmt=\"yuv420p\"\n",
       1024, 576, 0, false, true, 8, "", 0},
      {"narrow pixels narrow the picture, unknown aspect is square",
       "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=720\n"
       "streams.stream.0.height=480\nstreams.stream.0.sample_aspect_ratio=\"8:9\"\n",
       640, 480, 0, false, false, 8, "", 0},
      {"phone rate drifts: variable, 10 bit",
       video1080 + "streams.stream.0.avg_frame_rate=\"29727/1000\"\n"
                   "streams.stream.0.pix_fmt=\"yuv420p10le\"\n",
       1920, 1080, 0, true, false, 10, "", 0},
      {"default audio wins over the first, cover art is no video",
       "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=300\n"
       "streams.stream.0.height=300\nstreams.stream.0.disposition.attached_pic=1\n"
       "streams.stream.1.codec_type=\"audio\"\nstreams.stream.1.codec_name=\"mp3\"\n"
       "streams.stream.1.disposition.default=0\n"
       "streams.stream.2.codec_type=\"audio\"\nstreams.stream.2.codec_name=\"opus\"\n"
       "streams.stream.2.disposition.default=1\nformat.format_name=\"matroska,webm\"\n",
       0, 0, 0, false, false, 8, "opus", 2},
      {"odd coded size rounds to even",
       "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=321\n"
       "streams.stream.0.height=241\nstreams.stream.0.sample_aspect_ratio=\"0:1\"\n",
       322, 242, 0, false, false, 8, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh facts for each row, so a field the parser leaves alone shows its default and not the
    // previous row's value.
    MediaFacts facts;
    ASSERT_TRUE(ParseProbeFlat(c.text, facts));
    EXPECT_EQ(facts.displayWidth, c.displayWidth);
    EXPECT_EQ(facts.displayHeight, c.displayHeight);
    EXPECT_EQ(facts.rotationDegrees, c.rotation);
    EXPECT_EQ(facts.variableFrameRate, c.vfr);
    EXPECT_EQ(facts.interlaced, c.interlaced);
    EXPECT_EQ(facts.videoBitDepth, c.bits);
    EXPECT_EQ(facts.audioCodec, c.audioCodec);
    EXPECT_EQ(facts.audioStreamCount, c.audioStreams);
  }
  MediaFacts facts;
  // Neither an empty text nor a line without a key and value counts as a probe result. The caller
  // must get false here, not a set of default facts.
  EXPECT_FALSE(ParseProbeFlat("", facts));
  EXPECT_FALSE(ParseProbeFlat("nothing here\n", facts));
}

TEST(MediaProbeParse, QuotedValuesAndTimeLists) {
  MediaFacts facts;
  // After C++ unescaping, the value reads a\"b\\c between its quotes. The parser has to undo
  // ffprobe's backslashes before storing it, and has to accept a number that comes in quotes. No
  // stream is listed, yet the format lines are enough for success.
  ASSERT_TRUE(ParseProbeFlat("format.format_name=\"a\\\"b\\\\c\"\nformat.start_time=\"1.4\"\n", facts));
  EXPECT_EQ(facts.containerName, "a\"b\\c");
  EXPECT_DOUBLE_EQ(facts.startTime, 1.4);
  // Packets come in decode order and may lack a time; the list is sorted and relative.
  EXPECT_EQ(ParseTimeList("1.4,K_\n1.8,__\nN/A,K_\n2.2,K_\r\n1.6,__\n", true, 1.4),
            (std::vector<double>{0.0, 2.2 - 1.4}));
  // With the flag false the lines carry no key mark and each time is kept. The blank last line
  // adds nothing, and the shuffled times come back in ascending order.
  EXPECT_EQ(ParseTimeList("0.08\n0.00\n0.04\n\n", false, 0.0),
            (std::vector<double>{0.0, 0.04, 0.08}));
}

// A leading dash would make ffmpeg's tools take the name for an option, and a scheme before a
// colon would make them open a protocol. Putting "./" in front rules out both for relative names;
// an absolute path already starts with a slash and stays as it is.
TEST(MediaProbeParse, PathsNeverReadAsOptionsOrProtocols) {
  EXPECT_EQ(SafeMediaPath("-i.mp4"), "./-i.mp4");
  EXPECT_EQ(SafeMediaPath("http://x/y.mp4"), "./http://x/y.mp4");
  EXPECT_EQ(SafeMediaPath("/abs/v.mp4"), "/abs/v.mp4");
}

// Generated files: each made by one ffmpeg command (and an optional remux) in a temp folder.
TEST(MediaProbe, GeneratedFiles) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempFolder folder;
  // Both lavfi sources run without end, so the -t 1 added to each command below is what makes the
  // file finite.
  const std::vector<std::string> picture = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25"};
  const std::vector<std::string> tone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
  // One row is an encoding recipe plus the facts expected from the finished file. An empty remux
  // means that the first command writes the final file directly.
  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::string> output;  // codec options; the file name is appended
    const char* file;
    std::vector<std::string> remux;  // options of a second pass copying the file
    bool hasVideo, hasAudio;
    int displayWidth, displayHeight, rotation;
    bool interlaced;
    int bits, channels, audioStreams, subtitles;
    const char* container;  // a word of format_name
  };
  // The first list is taken by value, so joining leaves the shared picture and tone lists
  // unchanged for later rows.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The anamorphic row expects 160 * 64 / 45 = 227.6, rounded to the even 228. The rotated row
  // swaps 160x120 to 120x160.
  const std::vector<Case> cases = {
      {"plain MP4", with(picture, tone), {"-c:v", "libx264", "-c:a", "aac"}, "plain.mp4", {},
       true, true, 160, 120, 0, false, 8, 1, 1, 0, "mp4"},
      // This ffmpeg writes the tag as a quarter turn counter-clockwise, and plays it so.
      {"portrait phone: rotation tag", picture, {"-c:v", "libx264"}, "rot.mp4",
       {"-metadata:s:v:0", "rotate=90"}, true, false, 120, 160, 270, false, 8, 0, 0, 0, "mov"},
      {"anamorphic MKV", picture, {"-vf", "setsar=64/45", "-c:v", "libx264"}, "sar.mkv", {},
       true, false, 228, 120, 0, false, 8, 0, 0, 0, "matroska"},
      {"interlaced MPEG-2 TS", with(picture, tone),
       {"-vf", "setfield=tff", "-flags", "+ildct+ilme", "-c:v", "mpeg2video", "-c:a", "mp2"},
       "int.ts", {}, true, true, 160, 120, 0, true, 8, 1, 1, 0, "mpegts"},
      {"10-bit HEVC", picture, {"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-x265-params",
       "log-level=none"}, "ten.mkv", {}, true, false, 160, 120, 0, false, 10, 0, 0, 0, "matroska"},
      {"audio only, 5.1", {"-f", "lavfi", "-i", "sine=sample_rate=48000"},
       {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "aac"}, "a.m4a", {},
       false, true, 0, 0, 0, false, 8, 6, 1, 0, "mp4"},
      {"two audio tracks and subtitles",
       with(with(picture, tone), {"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=1"}),
       {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "libx264", "-c:a", "libopus"},
       "two.mkv", {}, true, true, 160, 120, 0, false, 8, 1, 2, 0, "matroska"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), c.inputs.begin(), c.inputs.end());
    // Placed after the inputs, these act on the output: one second at 25 frames a second gives 25
    // frames, and -g 10 puts key frames at frames 0, 10 and 20.
    argv.insert(argv.end(), {"-t", "1", "-g", "10"});
    argv.insert(argv.end(), c.output.begin(), c.output.end());
    std::string file = folder.File(c.file);
    argv.push_back(c.remux.empty() ? file : folder.File(std::string("pre-") + c.file));
    ASSERT_EQ(RunCapture(argv).exitStatus, 0);
    if (!c.remux.empty()) {
      // Copying the streams keeps the encoded pictures as they are, so the added options change
      // only what the container says about them.
      std::vector<std::string> copy = {"ffmpeg", "-v", "error", "-y", "-i",
                                       folder.File(std::string("pre-") + c.file), "-c", "copy"};
      copy.insert(copy.end(), c.remux.begin(), c.remux.end());
      copy.push_back(file);
      ASSERT_EQ(RunCapture(copy).exitStatus, 0);
    }
    MediaFacts facts;
    std::string error;
    // The two flags are combined because the checks below need both lists. Asserting stops the
    // test here, before the other checks could read facts that were never filled.
    ASSERT_TRUE(ProbeMedia(file, kProbeKeyFrames | kProbeFrameTimes, facts, error)) << error;
    EXPECT_EQ(facts.hasVideo, c.hasVideo);
    EXPECT_EQ(facts.hasAudio, c.hasAudio);
    EXPECT_EQ(facts.displayWidth, c.displayWidth);
    EXPECT_EQ(facts.displayHeight, c.displayHeight);
    EXPECT_EQ(facts.rotationDegrees, c.rotation);
    EXPECT_EQ(facts.interlaced, c.interlaced);
    EXPECT_EQ(facts.videoBitDepth, c.bits);
    EXPECT_EQ(facts.audioChannels, c.channels);
    EXPECT_EQ(facts.audioStreamCount, c.audioStreams);
    EXPECT_EQ(facts.subtitleStreamCount, c.subtitles);
    // ffprobe names a family of formats, such as "mov,mp4,m4a,3gp,3g2,mj2", so the row gives one
    // word to look for. This is why some MP4 files here can expect "mov".
    EXPECT_NE(facts.containerName.find(c.container), std::string::npos) << facts.containerName;
    // The slack covers sound codecs, which work in whole blocks and may run a little past the
    // second.
    EXPECT_NEAR(facts.durationSeconds, 1.0, 0.1);
    if (c.hasVideo) {
      // Multiplying by 1.0 makes this a floating division; an integer one would hide a rate such
      // as 25.5.
      EXPECT_EQ(facts.frameRateNum * 1.0 / facts.frameRateDen, 25.0);
      EXPECT_FALSE(facts.variableFrameRate);
      // 25 frames, a key frame every 10. Times are relative to the file's start, and the
      // first picture may come a little after it (audio first, codec delay).
      ASSERT_EQ(facts.frameTimes.size(), 25u);
      const double first = facts.frameTimes.front();
      EXPECT_GE(first, 0.0);
      EXPECT_LT(first, 0.05);
      // The last of 25 frames starts 24 periods after the first: 24 / 25 = 0.96. Measuring from
      // the first frame removes any common delay.
      EXPECT_NEAR(facts.frameTimes[24] - first, 0.96, 1e-3);
      ASSERT_GE(facts.keyFrameTimes.size(), 3u);
      EXPECT_NEAR(facts.keyFrameTimes[0], first, 1e-6);
      // Frame 10 is the second key frame: 10 / 25 = 0.4.
      EXPECT_NEAR(facts.keyFrameTimes[1] - first, 0.4, 1e-3);
    } else {
      // Asking for frame times of a file without video is no error; the list just stays empty.
      EXPECT_TRUE(facts.frameTimes.empty());
    }
  }
}

TEST(MediaProbe, FailuresAndAskedDetail) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempFolder folder;
  MediaFacts facts;
  std::string error;
  EXPECT_FALSE(ProbeMedia(folder.File("missing.mp4"), kProbeBasic, facts, error));
  EXPECT_FALSE(error.empty());
  // Cleared so that the next check cannot pass on the message left by the missing file.
  error.clear();
  EXPECT_FALSE(ProbeMedia(folder.Write("junk.mp4", "not a video at all"), kProbeBasic, facts, error));
  EXPECT_FALSE(error.empty());
  // A pipe nobody writes to holds its reader in the opening: that reader must be one a stop
  // can end, in a process of its own.
  const std::string pipe = folder.File("pipe.mp4");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Counts how often the probe asks whether to stop. The first three answers are no and the fourth
  // is yes, so the probe must keep asking while it waits.
  int asked = 0;
  error.clear();
  EXPECT_FALSE(ProbeMedia(pipe, kProbeBasic, facts, error, [&] { return ++asked > 3; }));
  // The word tells a requested stop from an ordinary failure to read the file.
  EXPECT_NE(error.find("stopped"), std::string::npos) << error;
  // Variable rate, and lists left empty unless asked. MP4 states an average rate that
  // shows it; Matroska does not, so its frames tell.
  const std::string vfr = folder.File("vfr.mp4");
  // Frames 0 to 14 keep steps of 1/30 s; from 15 on, frame N lands on tick 2N - 15, so steps are
  // 2/30 s. Passthrough keeps those times instead of evening them out by repeating or dropping
  // frames.
  ASSERT_EQ(RunCapture({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30",
                        "-t", "1", "-vf", "setpts='if(lt(N,15),N,N*2-15)/30/TB'", "-fps_mode",
                        "passthrough", "-c:v", "libx264", vfr})
                .exitStatus,
            0);
  ASSERT_TRUE(ProbeMedia(vfr, kProbeBasic, facts, error)) << error;
  EXPECT_TRUE(facts.variableFrameRate);
  EXPECT_TRUE(facts.frameTimes.empty());
  EXPECT_TRUE(facts.keyFrameTimes.empty());
  const std::string vfrMkv = folder.File("vfr.mkv");
  ASSERT_EQ(RunCapture({"ffmpeg", "-v", "error", "-i", vfr, "-c", "copy", vfrMkv}).exitStatus, 0);
  // The facts still hold true for variable rate from the MP4 probe, so the false expected next
  // also shows that a probe overwrites earlier results.
  ASSERT_TRUE(ProbeMedia(vfrMkv, kProbeBasic, facts, error)) << error;
  EXPECT_FALSE(facts.variableFrameRate);
  ASSERT_TRUE(ProbeMedia(vfrMkv, kProbeFrameTimes, facts, error)) << error;
  EXPECT_TRUE(facts.variableFrameRate);
  // Frames 15 to 22 land on ticks 15 to 29, and frame 23 on tick 31 is past the end: 15 + 8 = 23.
  EXPECT_EQ(facts.frameTimes.size(), 23u);  // 15 frames, then every other one up to 1 s
}

TEST(MediaProbeParse, EvenAndUnevenSteps) {
  // Times of a 30 a second video rounded to milliseconds step by 33 or 34 ms, which must still
  // count as even. The next list mixes such steps with doubled ones of about 67 ms, and the last
  // has a single step, so there is nothing to compare it with.
  EXPECT_FALSE(HasUnevenSteps({0.0, 0.033, 0.067, 0.1, 0.133, 0.167, 0.2}));
  EXPECT_TRUE(HasUnevenSteps({0.0, 0.033, 0.067, 0.133, 0.2, 0.267, 0.3}));
  EXPECT_FALSE(HasUnevenSteps({0.0, 0.04}));
}

}  // namespace
}  // namespace quillet::media
