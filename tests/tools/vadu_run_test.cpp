// SPDX-License-Identifier: GPL-3.0-or-later
// The built vadu against a real status record, a real message pipe and videos made with
// ffmpeg in the test's folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/command_line.h"
#include "engine/message_pump.h"
#include "protocol/progress_kind.h"
#include "protocol/shared_map.h"
#include "protocol/status_block.h"
#include "media_probe.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::RunCapture;
using testing::ReadWholeFile;
using testing::TempFolder;

// Window stores this in resultCode before each run, so a record the tool never reached can be told
// from one that holds a real result.
constexpr int kUnwritten = 77;  // no tool writes this result code
constexpr double kFps = 25.0;

// The static local runs the two program lookups once, on the first call, and later calls reuse the
// answer.
bool HaveFfmpeg() {
  static const bool have = testing::HaveProgram("ffmpeg") && testing::HaveProgram("ffprobe");
  return have;
}

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in a
// test body. In a helper function it would leave only the helper.
#define REQUIRE_FFMPEG()                                                           \
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed (Debian " \
                                     "package ffmpeg); vadu cannot work without them"

// Frame n of these sources is a flat picture of brightness 16 + 2n, so a clip's first
// picture tells which source frame it starts with, even after lossy coding.
struct Source {
  const char* name;
  int width;
  int height;
  const char* videoCodec;  // as ffprobe names it
  const char* audioCodec;
  std::vector<std::string> codecArgs;
};

// Scene-change detection would make every one of these changing pictures a key frame;
// without it the key frames come at the group size, as in most real videos.
const Source kWideMp4{"wide h264.mp4", 320, 180, "h264", "aac",
                      {"-c:v", "libx264", "-g", "25", "-sc_threshold", "0", "-c:a", "aac"}};
const Source kAvi{"mpeg4 mp3.avi", 320, 240, "mpeg4", "mp3",
                  {"-c:v", "mpeg4", "-g", "12", "-sc_threshold", "1000000000", "-tag:v", "XVID",
                   "-c:a", "libmp3lame"}};
const Source kMpg{"mpeg2.mpg", 320, 240, "mpeg2video", "mp2",
                  {"-c:v", "mpeg2video", "-g", "12", "-sc_threshold", "1000000000", "-c:a",
                   "mp2", "-f", "vob"}};

// Writes the ramp under the source's own file name, replacing an earlier one. The default 4 s at
// 25 frames a second gives 100 frames, the last at brightness 16 + 2 * 99 = 214. Frame 120 would
// reach 256, more than 8 bits hold, so lengths above 4.8 s would break the link between brightness
// and frame number.
std::string MakeRamp(const TempFolder& folder, const Source& source, double seconds = 4) {
  const std::string path = folder.File(source.name);
  const std::string size = std::to_string(source.width) + "x" + std::to_string(source.height);
  const std::string length = std::to_string(seconds);
  std::vector<std::string> argv = {
      "ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
      "nullsrc=s=" + size + ":r=25:d=" + length + ",geq=lum='16+2*N':cb=128:cr=128", "-f",
      "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac", "2"};
  // ffmpeg applies options to the next file named, so the codec options must come after both
  // inputs and before the output path.
  argv.insert(argv.end(), source.codecArgs.begin(), source.codecArgs.end());
  argv.push_back(path);
  const auto run = RunCapture(argv);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return path;
}

// A long, cheap MPEG-2 source with a moving picture.
std::string MakeLongMpeg(const TempFolder& folder, int seconds) {
  const std::string path = folder.File("long.mpg");
  const std::string length = std::to_string(seconds);
  const auto run = RunCapture({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                               "testsrc=s=352x288:r=25:d=" + length, "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac",
                               "2", "-c:v", "mpeg2video", "-b:v", "1500k", "-c:a", "mp2", "-f",
                               "vob", path});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return path;
}

// The source frame a clip starts with, from its first picture's brightness; NaN when the
// clip cannot be decoded.
double FirstFrameIndex(const std::string& clip) {
  // The metadata filter prints its values through ffmpeg's log at info level. That is why this
  // call sets no "-v error", as the other ffmpeg calls here do, and why the value is looked for in
  // the error stream.
  const auto run = RunCapture({"ffmpeg", "-hide_banner", "-nostdin", "-i", clip, "-frames:v",
                               "1", "-vf",
                               "signalstats,metadata=print:key=lavfi.signalstats.YAVG", "-f",
                               "null", "-"});
  const std::size_t at = run.err.find("YAVG=");
  if (at == std::string::npos) return std::nan("");
  // Undoes 16 + 2n: a measured brightness of 76 gives (76 - 16) / 2 = 30. Lossy coding can leave a
  // fraction, so callers compare with a tolerance.
  return (std::atof(run.err.c_str() + at + 5) - 16.0) / 2.0;
}

// What ProbeMedia read from one file. A field ffprobe left out or gave as N/A is parsed as 0, and
// Duration() then falls back to the file's length.
struct Media {
  std::string videoCodec;
  std::string audioCodec;
  int width = 0;
  int height = 0;
  double frameRate = 0;
  int sampleRate = 0;
  double videoDuration = -1;
  double fileDuration = -1;
  // The first video stream's playing time, else the file's.
  double Duration() const { return videoDuration > 0 ? videoDuration : fileDuration; }
};

// Takes the value of one key from a line such as "stream|codec_name=h264|width=320". The bar
// before the key is part of the search, so "width" cannot match inside a longer key that ends the
// same way. A missing key gives an empty string.
std::string Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("|" + key + "=");
  if (at == std::string::npos) return {};
  // The 2 skips the bar and the equals sign. For the last field find returns npos, the count
  // becomes huge, and substr stops at the end of the line.
  const std::size_t begin = at + key.size() + 2;
  return line.substr(begin, line.find('|', begin) - begin);
}

// Reads ffprobe's compact output, one line for each stream and one for the file. Just the first
// video and the first audio stream are kept; an empty codec name marks that none has been seen
// yet.
Media ProbeMedia(const std::string& path) {
  const auto run = RunCapture({"ffprobe", "-v", "error", "-show_entries",
                               "stream=codec_type,codec_name,width,height,r_frame_rate,"
                               "sample_rate,duration:format=duration",
                               "-of", "compact=p=1:nk=0", path});
  Media media;
  std::size_t start = 0;
  while (start < run.out.size()) {
    // Without a closing newline end is npos: substr then takes the rest of the text, and start
    // moves to the end so that the loop stops.
    const std::size_t end = run.out.find('\n', start);
    const std::string line = run.out.substr(start, end - start);
    start = end == std::string::npos ? run.out.size() : end + 1;
    const std::string type = Field(line, "codec_type");
    if (line.rfind("stream|", 0) == 0 && type == "video" && media.videoCodec.empty()) {
      media.videoCodec = Field(line, "codec_name");
      media.width = std::atoi(Field(line, "width").c_str());
      media.height = std::atoi(Field(line, "height").c_str());
      const std::string rate = Field(line, "r_frame_rate");
      // The rate comes as a fraction: "30000/1001" gives 30000 / 1001, about 29.97, as atof stops
      // at the slash. For an empty field npos + 1 wraps to 0, den is 0 and the rate stays 0
      // instead of being divided by zero.
      const double den = std::atof(rate.c_str() + std::min(rate.size(), rate.find('/') + 1));
      media.frameRate = den > 0 ? std::atof(rate.c_str()) / den : 0;
      media.videoDuration = std::atof(Field(line, "duration").c_str());
    } else if (line.rfind("stream|", 0) == 0 && type == "audio" && media.audioCodec.empty()) {
      media.audioCodec = Field(line, "codec_name");
      media.sampleRate = std::atoi(Field(line, "sample_rate").c_str());
    } else if (line.rfind("format|", 0) == 0) {
      media.fileDuration = std::atof(Field(line, "duration").c_str());
    }
  }
  return media;
}

// Joins the pieces into one string, which Window::Run splits again into arguments. Just the two
// paths are quoted and escaped, as they may hold spaces or backslashes; `window` and `words` go in
// as they are and must split into separate arguments.
std::string CommandLine(const std::string& region, const std::string& input,
                        const std::string& window, const std::string& words,
                        const std::string& output) {
  return " -sfm " + region + " \"" + EscapeQuoted(input) + "\" " + window + "  " + words +
         " -o \"" + EscapeQuoted(output) + "\"";
}

// The starting values are also what a caller sees when the tool could not be started. `progress`
// and `kinds` grow together, so the same index in both belongs to one message.
struct Outcome {
  int exitStatus = -1;
  int resultCode = kUnwritten;
  std::string log;
  std::vector<std::int64_t> progress;  // kind 0 values in order
  std::vector<std::uint32_t> kinds;
};

// A status record and message pipe as the window holds them, and runs of the tool on them.
class Window {
 public:
  Window()
      : name_("QuilletVaduTest_" + std::to_string(::getpid()) + "_" + std::to_string(++count_)) {
    EXPECT_TRUE(map_.Open(name_));
    StatusBlock& b = Block();
    b.hwndNotify = pipe_.WindowHandle();
    StoreShared(b.resultCode, kUnwritten);
    StoreShared(b.cancelRequest, 0);
    StoreShared(b.cpuUsage, 0);
    b.rangeLength = 100.0;
    b.rangePosition = 0.0;
  }
  StatusBlock& Block() { return *map_.Block(); }
  const std::string& Name() const { return name_; }

  // `whileRunning` gets the seconds since the start about every 20 ms.
  Outcome Run(const std::string& commandLine,
              const std::function<void(double)>& whileRunning = {}) {
    Outcome outcome;
    std::vector<std::string> argv = {QUILLET_vadu_PATH};
    for (std::string& arg : SplitCommandLine(commandLine)) argv.push_back(std::move(arg));
    tools::ChildProcess child;
    // The tool is started here without the runner, so it gets the write end at its own number.
    child.HandOn(pipe_.WriteFd());
    std::string error;
    if (!child.Start(argv, {}, error)) {
      ADD_FAILURE() << error;
      return outcome;
    }
    const auto begun = std::chrono::steady_clock::now();
    auto drain = [&] {
      PostedMessage record;
      while (pipe_.Take(record)) {
        if (record.message != WM_TOOL_PROGRESS) continue;
        outcome.kinds.push_back(record.wParam);
        outcome.progress.push_back(record.lParam);
      }
    };
    while (child.Poll(20, [&](tools::ChildProcess::Stream, std::string_view line) {
      outcome.log.append(line).append("\n");
    })) {
      drain();
      if (whileRunning) {
        whileRunning(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun)
                         .count());
      }
    }
    outcome.exitStatus = child.Wait();
    drain();
    outcome.resultCode = LoadShared(Block().resultCode);
    return outcome;
  }

 private:
  static inline int count_ = 0;
  std::string name_;
  SharedMap map_;
  MessagePipe pipe_;
};

// The reports of one kind, in order.
std::vector<std::int64_t> ReportsOf(const Outcome& run, std::uint32_t kind) {
  std::vector<std::int64_t> values;
  for (std::size_t i = 0; i < run.kinds.size(); ++i) {
    if (run.kinds[i] == kind) values.push_back(run.progress[i]);
  }
  return values;
}

// The clip's progress rises to the end; besides it, only a size run says how much of the
// range it covered.
void ExpectProgressUpToTheEnd(const Outcome& run, bool sizeRun = false) {
  for (std::uint32_t kind : run.kinds) {
    EXPECT_TRUE(kind == kProgressEncoding || (sizeRun && kind == kProgressRangeCovered)) << kind;
  }
  const std::vector<std::int64_t> progress = ReportsOf(run, kProgressEncoding);
  ASSERT_FALSE(progress.empty());
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
  EXPECT_GE(progress.front(), 0);
  EXPECT_EQ(progress.back(), 10000);
}

// Each case cuts 1.2 s to 3.2 s out of a 4 s ramp, so neither end of the clip falls on an end of
// the source. The clip is then probed for codecs, size, rates and length, and its first picture
// shows where the cut was made.
TEST(VaduRunTest, ReEncodedClipsHoldWhatTheTemplateAsks) {
  REQUIRE_FFMPEG();
  struct Case {
    const Source& source;
    const char* output;
    std::string words;
    const char* videoCodec;
    const char* audioCodec;
    int width, height;
    double fps;
    int sampleRate;
    int cpuUsage;
  };
  // The wide source is 320x180 and must come out as 320x240, and the last case enlarges 320x240 to
  // 352x288, so the size checks cannot pass on a picture that was left unscaled.
  const Case cases[] = {
      {kWideMp4, "h264.mp4",
       "-ovc lavc -lavcopts vcodec=h264:vprofile=high:vlevel=41:vbitrate=1000:vqmin=2:keyint=250:"
       "aspect=4/3:acodec=aac:abitrate=128 -vf scale=-3:240,expand=320:240 -ofps 25.000000 "
       "-oac lavc -srate 48000 -channels 2 -af volume=0 -of lavf -lavfopts format=mp4",
       "h264", "aac", 320, 240, 25, 48000, 0},
      {kAvi, "xvid.avi",
       "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:vqmin=3:keyint=250:acodec=mp3:abitrate=128 "
       "-ffourcc XVID -vf scale=320:240 -ofps 25.000000 -oac lavc -srate 44100 -channels 2 "
       "-af volume=4 -of avi",
       "mpeg4", "mp3", 320, 240, 25, 44100, 2},
      {kMpg, "vcd.mpg",
       "-ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=1150:vqmin=2:vrc_minrate=1150:"
       "vrc_maxrate=1150:vrc_buf_size=327:keyint=15:acodec=mp2:abitrate=224 -vf scale=352:288 "
       "-ofps 25 -oac lavc -srate 44100 -channels 2 -af volume=0 -of mpeg -mpegopts format=xvcd",
       "mpeg1video", "mp2", 352, 288, 25, 44100, 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string input = MakeRamp(folder, c.source);
    const std::string output = folder.File(c.output);
    Window window;
    // Starting from 10 shows that the tool adds the clip's length to the position instead of
    // overwriting it: a 2 s clip must leave about 12.
    window.Block().rangePosition = 10.0;
    // The cases use 0, 2 and 1, so a run is made with each of these settings.
    StoreShared(window.Block().cpuUsage, c.cpuUsage);

    const Outcome run =
        window.Run(CommandLine(window.Name(), input, "-ss 1.2 -endpos 2.0", c.words, output));
    EXPECT_EQ(run.resultCode, kToolDone) << run.log;
    EXPECT_EQ(run.exitStatus, 0);
    ExpectProgressUpToTheEnd(run);

    const Media info = ProbeMedia(output);
    EXPECT_EQ(info.videoCodec, c.videoCodec);
    EXPECT_EQ(info.audioCodec, c.audioCodec);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_NEAR(info.frameRate, c.fps, 0.01);
    EXPECT_EQ(info.sampleRate, c.sampleRate);
    const double duration = info.Duration();
    // The length may be off by one frame, 0.04 s at 25 frames a second.
    EXPECT_NEAR(duration, 2.0, 1.0 / c.fps);
    // A clip cut by length counts ffmpeg's own report of what it wrote.
    EXPECT_NEAR(window.Block().rangePosition, 10.0 + duration, 1.0 / c.fps);
    // Frame 30 is the picture at 1.2 s.
    EXPECT_NEAR(FirstFrameIndex(output), 1.2 * kFps, 1.0);
    std::string errors;
    EXPECT_TRUE(testing::DecodesCleanly(output, &errors)) << errors;
  }
}

// A copy starts at the key frame at or before the asked time, never after it; the MP4 one
// hides the pictures before the time with an edit list, so it shows from the asked time.
TEST(VaduRunTest, StreamCopyKeepsTheSourceAndStartsNoLaterThanAsked) {
  REQUIRE_FFMPEG();
  struct Case {
    const Source& source;
    const char* option;  // what the command builder puts in for the source's extension
    const char* output;
    double keyFrameSeconds;  // the source's key frame spacing
  };
  // The spacing follows from each source's -g value: 25 frames are 1.0 s and 12 frames are 0.48 s.
  const Case cases[] = {
      {kWideMp4, "-of lavf -lavfopts format=mp4", "copy.mp4", 1.0},
      {kAvi, "-idx", "copy.avi", 12 / kFps},
      {kMpg, "-of mpeg", "copy.mpg", 12 / kFps},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string input = MakeRamp(folder, c.source);
    SCOPED_TRACE(c.output);
    const std::string output = folder.File(c.output);
    Window window;
    // 1.3 s lies between key frames in all three.
    const Outcome run = window.Run(CommandLine(window.Name(), input, "-ss 1.3 -endpos 1.0",
                                               std::string("-ovc copy -oac copy ") + c.option,
                                               output));
    ASSERT_EQ(run.resultCode, kToolDone) << run.log;
    const Media info = ProbeMedia(output);
    EXPECT_EQ(info.videoCodec, c.source.videoCodec);
    EXPECT_EQ(info.audioCodec, c.source.audioCodec);
    EXPECT_EQ(info.width, c.source.width);

    // How long before the asked time the copy starts. In the AVI the last key frame before 1.3 s
    // is frame 24, at 0.96 s, so a copy from there is 0.34 s early. If the copy cannot be decoded
    // this is NaN, which fails both comparisons below.
    const double early = 1.3 - FirstFrameIndex(output) / kFps;
    // Half a frame late is the picture showing at the asked time.
    EXPECT_GE(early, -0.5 / kFps - 1e-6) << "the copy starts after the asked time";
    // A start a whole spacing early would mean that a nearer key frame was passed over.
    EXPECT_LT(early, c.keyFrameSeconds);
    // There is just a lower bound, since pictures from before the asked time may make the file
    // longer than 1 s.
    EXPECT_GE(info.Duration(), 1.0 - 1.0 / kFps);
    // ffmpeg reports the copied time from the asked start; the file may hold pictures from
    // the key frame before it as well.
    EXPECT_GE(window.Block().rangePosition, 1.0 - 1.0 / kFps);
    // The reported length may be shorter than the file but not longer, apart from one frame of
    // rounding.
    EXPECT_LE(window.Block().rangePosition, info.Duration() + 1.0 / kFps);
    // Cutting into the middle of the source must not leave a broken first packet.
    std::string errors;
    EXPECT_TRUE(testing::DecodesCleanly(output, &errors)) << errors;
    std::printf("stream copy %s: first picture at %+.3f s from the asked time (key frames "
                "every %.2f s)\n", c.output, -early, c.keyFrameSeconds);
  }
}

// The script asks for 30 frames a second from a 25 frame source. Rate and length are checked
// together because 2 s hold 50 source frames: played unchanged at 30 they would last just 1.67 s,
// so frames must have been added.
TEST(VaduRunTest, DecodeScriptInputComesOutAtThirtyFramesPerSecond) {
  REQUIRE_FFMPEG();
  TempFolder folder;
  // A backslash in the name shows that the script's doubled backslashes are undone.
  const std::string video = folder.File("back\\slash.mp4");
  // MakeRamp names the file after its source, so the backslash has to come in by renaming.
  std::filesystem::rename(MakeRamp(folder, kWideMp4), video);
  const std::string script = folder.Write(
      "temp_0000_qdsrc.aok", "DirectShowSource(\"" + folder.File("back\\\\slash.mp4") +
                                 "\",fps=30.0,convertfps=true)\nSubtitle(\" \",size=12,x=-1,y=-1)");
  const std::string output = folder.File("script.avi");
  Window window;
  // No scale or frame rate option is given, so the size and rate checked below come through from
  // the script's input.
  const Outcome run = window.Run(CommandLine(
      window.Name(), script, "-ss 1.0 -endpos 2.0",
      "-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3 -oac lavc -of avi", output));
  ASSERT_EQ(run.resultCode, kToolDone) << run.log;
  const Media info = ProbeMedia(output);
  EXPECT_NEAR(info.frameRate, 30.0, 0.01);
  EXPECT_NEAR(info.Duration(), 2.0, 1.0 / 30);
  EXPECT_EQ(info.width, kWideMp4.width);
}

// Every case must fail in the same way: kToolFailed in the record, a nonzero exit, a telling log
// line, no output file and an unmoved position.
TEST(VaduRunTest, UnusableInputsAndRefusedOptionsFailWithALogLine) {
  REQUIRE_FFMPEG();
  TempFolder folder;
  std::string noise(64 * 1024, '\0');
  // The fixed seed makes the same 64 KiB of noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  const std::string damaged = folder.Write("damaged.mp4", noise);
  const std::string text = folder.Write("notes.avi", "not a video at all\n");
  const std::string script =
      folder.Write("bad.aok", "DirectShowSource(\"/v/a\\b.avi\",fps=30.0,convertfps=true)");
  const std::string encode = "-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3 -oac lavc -of avi";
  struct Case {
    const char* name;
    std::string input;
    std::string words;
    const char* inLog;
  };
  // The last two cases also use the text file, which is no video, yet the log has to name the
  // refused word. A message about the input alone would not pass.
  const Case cases[] = {
      {"random bytes", damaged, encode, "ffmpeg"},
      {"a text file", text, encode, "ffmpeg"},
      {"no such file", folder.File("missing.avi"), encode, "cannot read the input"},
      {"damaged decode script", script, encode, "decode script"},
      {"unsupported option", text, encode + " -lameopts cbr:br=128", "-lameopts"},
      {"copy from an unknown container", text, "-ovc copy -oac copy  -of xxxx", "xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = folder.File("out.avi");
    Window window;
    const Outcome run =
        window.Run(CommandLine(window.Name(), c.input, "-ss 0.0 -endpos 1.0", c.words, output));
    EXPECT_EQ(run.resultCode, kToolFailed);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.log.find(c.inLog), std::string::npos) << run.log;
    // All cases use the same output name, so this also makes sure that the next one starts without
    // a leftover file.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(window.Block().rangePosition, 0.0);
  }
}

TEST(VaduRunTest, CancelStopsTheEncoderAndRemovesThePartialClip) {
  REQUIRE_FFMPEG();
  TempFolder folder;
  const std::string input = MakeLongMpeg(folder, 30);
  const std::string output = folder.File("big.mp4");
  Window window;
  // Upscaled H.264 runs far slower than real time, so the clip is still being made when the
  // cancel comes.
  const std::string words =
      "-ovc lavc -lavcopts vcodec=h264:vbitrate=4000:acodec=aac -vf scale=1280:720 -oac lavc "
      "-of lavf -lavfopts format=mp4";
  // Stays at -1 until the cancel has been requested, which makes the callback request it just
  // once.
  double askedAt = -1;
  double endedAt = 0;
  const Outcome run = window.Run(
      CommandLine(window.Name(), input, "-ss 2.0 -endpos 25.0", words, output),
      [&](double now) {
        // Updated at each poll, so after the run it holds the last time the tool was seen running.
        // The delay printed at the end is therefore exact to about one poll, 20 ms.
        endedAt = now;
        if (askedAt < 0 && now >= 1.0) {
          StoreShared(window.Block().cancelRequest, 1);
          askedAt = now;
        }
      });
  // If the encoder finished within the first second no cancel was sent, and the checks below would
  // say nothing about cancelling.
  ASSERT_GE(askedAt, 0) << "the clip ended before the cancel: " << run.log;
  EXPECT_EQ(run.resultCode, kToolCancelled) << run.log;
  EXPECT_FALSE(std::filesystem::exists(output));
  // A cancelled clip must not use up any of the range.
  EXPECT_EQ(window.Block().rangePosition, 0.0);
  std::printf("cancel: vadu ended %.3f s after cancelRequest was set\n", endedAt - askedAt);
}

// The size-limited mode itself is size_run's; here the tool must hand it the right window
// of the range and take back the clip's length.
TEST(VaduRunTest, SizeLimitedClipsFollowTheRange) {
  REQUIRE_FFMPEG();
  TempFolder folder;
  const std::string input = MakeLongMpeg(folder, 12);
  const std::string vcd =
      "-ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=1150:vrc_minrate=1150:vrc_maxrate=1150:"
      "vrc_buf_size=327:keyint=15:acodec=mp2:abitrate=224 -vf scale=352:288 -ofps 25 -oac lavc "
      "-srate 44100 -channels 2 -of mpeg -mpegopts format=xvcd";
  constexpr std::uint64_t kLimit = 1024 * 1024;
  struct Case {
    const char* name;
    double rangeLength;
    double rangePosition;
    bool fillsTheLimit;
  };
  const Case cases[] = {
      {"a full clip", 12.0, 0.0, true},
      {"the range ends first", 5.0, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = folder.File(std::string("size ") + c.name + ".mpg");
    Window window;
    window.Block().rangeLength = c.rangeLength;
    window.Block().rangePosition = c.rangePosition;
    char timeWindow[64];
    std::snprintf(timeWindow, sizeof timeWindow, "-ss %.1f -endpos 1mb", c.rangePosition);
    const Outcome run = window.Run(CommandLine(window.Name(), input, timeWindow, vcd, output));
    ASSERT_EQ(run.resultCode, kToolDone) << run.log;
    ExpectProgressUpToTheEnd(run, true);
    const auto size = std::filesystem::file_size(output);
    EXPECT_LE(size, kLimit);
    const double duration = ProbeMedia(output).Duration();
    // The share of the range left that the clip covered (each piece of a run that takes a
    // second one counts from its start): at most the clip's own.
    const std::vector<std::int64_t> covered = ReportsOf(run, kProgressRangeCovered);
    ASSERT_FALSE(covered.empty());
    for (const std::int64_t value : covered) EXPECT_TRUE(value >= 0 && value <= 10000) << value;
    EXPECT_NEAR(*std::max_element(covered.begin(), covered.end()) / 10000.0,
                duration / (c.rangeLength - c.rangePosition), 0.1);
    if (c.fillsTheLimit) {
      EXPECT_GE(size + 1024, kLimit);
      EXPECT_LT(duration, c.rangeLength - c.rangePosition);
    } else {
      EXPECT_NEAR(duration, c.rangeLength - c.rangePosition, 2.0 / kFps);
    }
    EXPECT_NEAR(window.Block().rangePosition, c.rangePosition + duration, 0.05);
  }
}

TEST(VaduRunTest, ASizeRunWithTheRangeUsedUpWritesNothing) {
  TempFolder folder;
  const std::string input = folder.Write("in.mpg", "never read");
  const std::string output = folder.Write("left over.mpg", "an earlier clip");
  Window window;
  window.Block().rangeLength = 4.0;
  window.Block().rangePosition = 4.0;
  const Outcome run = window.Run(CommandLine(window.Name(), input, "-ss 4.0 -endpos 1mb",
                                             "-ovc copy -oac copy -of mpeg", output));
  EXPECT_EQ(run.resultCode, kToolDone) << run.log;
  // Nothing written, and what holds the name is not the tool's to remove.
  EXPECT_EQ(ReadWholeFile(output), "an earlier clip");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator{}),
            2);
  EXPECT_EQ(window.Block().rangePosition, 4.0);
}

TEST(VaduRunTest, WithoutItsStatusRecordTheToolSaysWhyAndWritesNothing) {
  TempFolder folder;
  Window window;  // a record of another name, which must stay untouched
  // No record of this name is created here. The input does not exist either, so the check that the
  // log holds the record's name tells this failure from one about the input.
  const Outcome run = window.Run(CommandLine("QuilletVaduTest_NoSuchRecord", folder.File("in.avi"),
                                             "-ss 0.0 -endpos 1.0", "-ovc copy -oac copy -idx",
                                             folder.File("out.avi")));
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.log.find("QuilletVaduTest_NoSuchRecord"), std::string::npos) << run.log;
  EXPECT_EQ(run.resultCode, kUnwritten);
}

}  // namespace
}  // namespace quillet
