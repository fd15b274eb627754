// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs users bring today (portrait phone videos, variable rate, 10-bit, surround sound,
// several tracks, interlaced camcorder streams, odd sizes, very short files) through the shipped
// profiles with the real tools: every run ends in a clip that holds what the profile promises,
// or in a refusal that leaves nothing behind. And the lossless copy on every container it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "built_tools_fixture.h"
#include "core/database_key.h"
#include "core/profile_database.h"
#include "engine/command_builder.h"
#include "engine/command_line.h"
#include "engine/copy_containers.h"
#include "media/media_probe.h"
#include "platform/captured_run.h"
#include "facts_text.h"
#include "media_probe.h"

namespace quillet {
namespace {

using media::MediaFacts;
using media::ProbeMedia;
using quillet::testing::DecodesCleanly;
using quillet::testing::HaveProgram;
using quillet::testing::RunCapture;
using quillet::testing::TempFolder;

constexpr char kComplete[] = "   Mission complete!    \n";

struct Input {
  const char* name;
  const char* file;
  double seconds;
  std::vector<std::string> args;  // ffmpeg's inputs and options, the output file appended
  std::vector<std::string> remux;  // a second pass copying the file with these options
};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<std::string> Picture(const std::string& size, const std::string& rate, double seconds) {
  return {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + rate + ":duration=" +
                                   std::to_string(seconds)};
}
std::vector<std::string> Tone(int rate, double seconds, int frequency = 440) {
  return {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(frequency) + ":sample_rate=" +
                                   std::to_string(rate) + ":duration=" + std::to_string(seconds)};
}

// Tiny and short, so the whole table stays cheap.
const std::vector<Input>& Inputs() {
  static const std::vector<Input> inputs = {
      {"portrait phone video (stored landscape, rotation tag)", "phone.mp4", 1.0,
       Joined({Picture("192x108", "30", 1), Tone(48000, 1),
               {"-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-c:a", "aac"}}),
       {"-metadata:s:v:0", "rotate=90"}},
      {"variable frame rate", "vfr.mp4", 1.0,
       Joined({Picture("160x120", "30", 1), Tone(44100, 1),
               {"-vf", "setpts='if(lt(N,15),N,N*2-15)/30/TB'", "-fps_mode", "passthrough",
                "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}}),
       {}},
      {"10-bit HEVC", "tenbit.mkv", 1.0,
       Joined({Picture("160x96", "25", 1), Tone(48000, 1),
               {"-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-preset", "ultrafast",
                "-x265-params", "log-level=none", "-c:a", "aac"}}),
       {}},
      {"5.1 sound", "surround.mp4", 1.0,
       Joined({Picture("160x120", "25", 1), Tone(48000, 1),
               {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:v", "libx264",
                "-preset", "ultrafast", "-c:a", "aac"}}),
       {}},
      {"no sound", "silent.mp4", 1.0,
       Joined({Picture("160x120", "25", 1), {"-c:v", "libx264", "-preset", "ultrafast"}}), {}},
      {"two sound tracks (the second the default) and subtitles", "tracks.mkv", 1.0,
       Joined({Picture("160x120", "25", 1), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono"},
               Tone(48000, 1),
               {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-t", "1", "-c:v", "libx264",
                "-preset", "ultrafast", "-c:a", "aac", "-disposition:a:0", "0",
                "-disposition:a:1", "default"}}),
       {}},
      {"interlaced MPEG-2 transport stream", "camcorder.ts", 1.0,
       Joined({Picture("192x108", "25", 1), Tone(48000, 1),
               {"-vf", "setfield=tff", "-flags", "+ildct+ilme", "-c:v", "mpeg2video", "-c:a",
                "ac3"}}),
       {}},
      {"odd frame size", "odd.mkv", 1.0,
       Joined({Picture("161x121", "25", 1), Tone(44100, 1),
               {"-pix_fmt", "yuv444p", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                "aac"}}),
       {}},
      {"under one second", "short.mp4", 0.6,
       Joined({Picture("160x120", "25", 0.6), Tone(44100, 0.6),
               {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}}),
       {}},
      {"16 kHz MP3 sound", "lowrate.avi", 1.0,
       Joined({Picture("160x120", "25", 1), Tone(16000, 1),
               {"-c:v", "mpeg4", "-c:a", "libmp3lame", "-ac", "1"}}),
       {}},
      {"anamorphic PAL (64:45 pixels)", "anamorphic.mpg", 1.0,
       Joined({Picture("176x144", "25", 1), Tone(48000, 1),
               {"-vf", "setsar=64/45", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}}),
       {}},
      {"sound only", "music.m4a", 1.0, Joined({Tone(44100, 1), {"-c:a", "aac"}}), {}},
  };
  return inputs;
}

// Each input is made the first time a test asks for it (every test runs in a process of its
// own, and makes only what it uses).
class Media {
 public:
  static Media& Get() {
    static Media media;
    return media;
  }
  // False, with the reason, when the input cannot be made.
  bool Ensure(std::size_t k, std::string& error) {
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    if (!paths[k].empty()) return true;
    const Input& in = Inputs()[k];
    const std::string path = folder_.File(in.file);
    const std::string first = in.remux.empty() ? path : folder_.File(std::string("pre-") + in.file);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), in.args.begin(), in.args.end());
    argv.push_back(first);
    auto run = RunCapture(argv);
    if (run.exitStatus == 0 && !in.remux.empty()) {
      argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", first, "-c", "copy"};
      argv.insert(argv.end(), in.remux.begin(), in.remux.end());
      argv.push_back(path);
      run = RunCapture(argv);
    }
    std::string why;
    if (run.exitStatus != 0 || !ProbeMedia(path, media::kProbeBasic, facts[k], why)) {
      error = std::string("cannot make ") + in.name + ": " + run.err + why;
      return false;
    }
    paths[k] = path;
    return true;
  }
  std::vector<std::string> paths;
  std::vector<MediaFacts> facts;

 private:
  Media() : paths(Inputs().size()), facts(Inputs().size()) {
    if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) {
      error_ = "ffmpeg and ffprobe are needed (package ffmpeg)";
    }
  }
  std::string error_;
  TempFolder folder_;
};

// What the filled template asks for.
struct Expected {
  std::string container;  // a piece of ffprobe's format_name
  std::string videoCodec;
  std::string audioCodec;
  int width = 0;
  int height = 0;
  double frameRate = 0;
  int sampleRate = 0;
  int channels = 0;
  bool statesAspect = false;  // the template sets a display aspect of its own
  bool keepsFields = false;   // a disc format, which stays interlaced
  std::string format;         // -lavfopts or -mpegopts format=
};

std::map<std::string, std::string> SubOptions(const std::string& text) {
  std::map<std::string, std::string> options;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(':', start), text.size());
    const std::string item = text.substr(start, end - start);
    const auto eq = item.find('=');
    if (eq != std::string::npos) options[item.substr(0, eq)] = item.substr(eq + 1);
    start = end + 1;
  }
  return options;
}

Expected ExpectedFrom(const std::vector<std::string>& argv, const std::string& output) {
  static const std::map<std::string, std::string> kVideo = {
      {"mpeg4", "mpeg4"}, {"h264", "h264"},     {"msmpeg4", "msmpeg4v3"},
      {"wmv2", "wmv2"},   {"flv", "flv1"},      {"mpeg1video", "mpeg1video"},
      {"mpeg2video", "mpeg2video"}, {"hevc", "hevc"}, {"av1", "av1"}, {"vp9", "vp9"}};
  Expected e;
  std::string of = "avi";
  std::string format;
  for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
    const std::string& a = argv[i];
    const std::string& v = argv[i + 1];
    if (a == "-lavcopts") {
      const auto sub = SubOptions(v);
      if (sub.count("vcodec")) e.videoCodec = kVideo.at(sub.at("vcodec"));
      if (sub.count("acodec")) e.audioCodec = sub.at("acodec");
      e.statesAspect = sub.count("aspect") != 0;
    }
    if (a == "-vf") {
      int w = 0, h = 0, w2 = 0, h2 = 0;
      const int n = std::sscanf(v.c_str(), "scale=%d:%d,expand=%d:%d", &w, &h, &w2, &h2);
      if (n == 4) {
        e.width = w2 & ~1;
        e.height = h2 & ~1;
      } else if (n == 2 && w > 0 && h > 0) {
        e.width = w & ~1;
        e.height = h & ~1;
      }
    }
    if (a == "-ofps") e.frameRate = quillet::testing::Ratio(v);
    if (a == "-srate") e.sampleRate = std::atoi(v.c_str());
    if (a == "-channels") e.channels = std::atoi(v.c_str());
    if (a == "-of") of = v;
    if (a == "-lavfopts" || a == "-mpegopts") format = v.substr(v.find('=') + 1);
  }
  e.format = format;
  e.keepsFields = format == "xvcd" || format == "xsvcd" || format == "dvd";
  // Disc formats store their standard's pixel shape.
  e.statesAspect = e.statesAspect || e.keepsFields;
  if (of == "avi") e.container = "avi";
  if (of == "mpeg") e.container = "mpeg";
  if (of == "lavf") {
    if (format.empty()) format = output.substr(output.rfind('.') + 1);
    static const std::map<std::string, std::string> kLavf = {
        {"flv", "flv"},       {"asf", "asf"},   {"wmv", "asf"},       {"matroska", "matroska"},
        {"webm", "webm"},     {"mpegts", "mpegts"}, {"m2ts", "mpegts"}, {"mov", "mov"}};
    const auto it = kLavf.find(format);
    e.container = it == kLavf.end() ? "mp4" : it->second;
  }
  return e;
}

// Start and end of the first video and the first audio stream, from their packets.
struct Spans {
  double videoStart = -1, videoEnd = -1, audioStart = -1, audioEnd = -1;
};
Spans StreamSpans(const std::string& path) {
  const auto run = RunCapture({"ffprobe", "-v", "error", "-show_entries",
                               "stream=index,codec_type:packet=stream_index,pts_time,duration_time",
                               "-of", "compact", path});
  std::map<int, std::string> types;
  Spans s;
  auto field = [](const std::string& line, const std::string& key) -> std::string {
    const auto at = line.find(key + "=");
    if (at == std::string::npos) return {};
    const auto start = at + key.size() + 1;
    return line.substr(start, line.find('|', start) - start);
  };
  std::size_t start = 0;
  int firstVideo = -1, firstAudio = -1;
  while (start < run.out.size()) {
    const std::size_t end = std::min(run.out.find('\n', start), run.out.size());
    const std::string line = run.out.substr(start, end - start);
    start = end + 1;
    if (line.rfind("stream|", 0) == 0) {
      const int index = std::atoi(field(line, "index").c_str());
      const std::string type = field(line, "codec_type");
      if (type == "video" && firstVideo < 0) firstVideo = index;
      if (type == "audio" && firstAudio < 0) firstAudio = index;
      continue;
    }
    if (line.rfind("packet|", 0) != 0) continue;
    const int index = std::atoi(field(line, "stream_index").c_str());
    const std::string pts = field(line, "pts_time");
    if (pts.empty() || pts == "N/A") continue;
    const double t = std::atof(pts.c_str());
    const double d = std::atof(field(line, "duration_time").c_str());
    if (index == firstVideo) {
      s.videoStart = s.videoStart < 0 ? t : std::min(s.videoStart, t);
      s.videoEnd = std::max(s.videoEnd, t + d);
    } else if (index == firstAudio) {
      s.audioStart = s.audioStart < 0 ? t : std::min(s.audioStart, t);
      s.audioEnd = std::max(s.audioEnd, t + d);
    }
  }
  return s;
}

// Mean brightness (0-255) of the left tenth and of the middle of the clip's first picture.
std::pair<double, double> EdgeAndMiddle(const std::string& path, int width, int height) {
  const auto run = platform::RunCaptured({"ffmpeg", "-nostdin", "-v", "error", "-i", path,
                                         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray",
                                         "-"});
  if (run.out.size() < static_cast<std::size_t>(width * height)) return {-1, -1};
  double edge = 0, middle = 0;
  int edgeCount = 0, middleCount = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto value = static_cast<unsigned char>(run.out[static_cast<std::size_t>(y) * width + x]);
      if (x < width / 10) {
        edge += value;
        ++edgeCount;
      } else if (std::abs(x - width / 2) < width / 10) {
        middle += value;
        ++middleCount;
      }
    }
  }
  return {edge / std::max(1, edgeCount), middle / std::max(1, middleCount)};
}

class EverydayInputTest : public quillet::testing::BuiltToolsJobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) {
      GTEST_SKIP() << "ffmpeg and ffprobe are needed (package ffmpeg)";
    }
    const auto decoded = DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp.path(), kDatabaseKey,
                                               settings.ProfileNames, table);
    ASSERT_EQ(decoded.result, ScrambleResult::kDone);
    settings.ProfileCount = static_cast<int>(settings.ProfileNames.size());
    for (int i = 0; i < settings.ProfileCount; ++i) table.NewChoice(i);
  }

  // The window's state once the player opened the source: its displayed size and rate.
  void UseSource(std::size_t input) {
    const MediaFacts& f = Media::Get().facts[input];
    state.m_strSourcePath = Media::Get().paths[input];
    state.m_nVideoWidth = f.displayWidth;
    state.m_nVideoHeight = f.displayHeight;
    state.m_dFrameRate = f.frameRateDen ? static_cast<double>(f.frameRateNum) / f.frameRateDen : 0;
    state.m_bSoundOnly = f.hasAudio && !f.hasVideo;
    state.m_split.mode = choices.split.mode = kSplitOneBlock;
    const double length = Inputs()[input].seconds;
    state.m_dMarkStart = length < 1.0 ? 0.0 : 0.2;
    state.m_dMarkEnd = length < 1.0 ? length : 0.8;
  }

  // A few choice combinations per profile: its defaults; its smallest fixed size with the
  // letter box, the last frame rate and the last sound settings; or the custom size at odd
  // numbers without the letter box.
  void Choose(int profileIndex, int variant) {
    const OutputProfile& p = *table.ProfileAt(profileIndex);
    ProfileChoice& c = *table.ChoiceAt(profileIndex);
    if (variant == 1) {
      int smallest = -1;
      for (int k = 0; k < ListLength(p.video_size); ++k) {
        const int w = NumberAt(p.video_width, k);
        if (w > 1 && (smallest < 0 || w < NumberAt(p.video_width, smallest))) smallest = k;
      }
      if (smallest >= 0) choices.videoSize = smallest;
      choices.videoFrame = std::max(0, ListLength(p.video_frame) - 1);
      choices.audioQuality = std::max(0, ListLength(p.audio_quality) - 1);
      c.audio_sample = std::max(0, ListLength(p.audio_sample) - 1);
      c.audio_codec = std::max(0, ListLength(p.audio_codec) - 1);
    } else if (variant == 2) {
      for (int k = 0; k < ListLength(p.video_size); ++k) {
        if (NumberAt(p.video_width, k) == 1) {
          choices.videoSize = k;
          c.custom_width = 161;
          c.custom_height = 121;
          choices.letterbox = 0;
        }
      }
    }
  }

  std::vector<std::string> CommandFor(int profile, const std::string& output) {
    settings.OutputFormat = profile;
    EncoderCommandBuilder builder(CommandInputs::From(
        JobFromWindow(state, settings, table), "R", temp.path()));
    ClipJob clip;
    clip.startSeconds = state.m_dMarkStart;
    clip.lengthSeconds = state.m_dMarkEnd - state.m_dMarkStart;
    clip.outputPath = output;
    return SplitCommandLine(builder.BuildCommandLine(clip, state.m_split.mode));
  }

  void RunJob(const std::string& outputFolder) {
    std::filesystem::create_directories(outputFolder);
    state.m_strOutputFolder = outputFolder;
    choices.outputFolder = outputFolder;
    reporter.messages.clear();
    StartSplitting();
  }

  // One input through one profile, checked.
  void Check(std::size_t input, int profileIndex, int variant) {
    const OutputProfile& profile = *table.ProfileAt(profileIndex);
    const MediaFacts& source = Media::Get().facts[input];
    SCOPED_TRACE(std::string(profile.name) + " / " + Inputs()[input].name + " / choices " +
                 std::to_string(variant));
    ResetState();
    settings.OutputFormat = profileIndex;
    *table.ChoiceAt(profileIndex) = ProfileChoice{};
    UseSource(input);
    Choose(profileIndex, variant);
    const std::string folder = out.File(std::to_string(profileIndex) + "-" +
                                        std::to_string(input) + "-" + std::to_string(variant) + "/");
    RunJob(folder);

    if (!source.hasVideo && !IsOriginalProfile(profile)) {
      // A clear refusal, and nothing left behind.
      ASSERT_EQ(MessageTexts().size(), 1u);
      EXPECT_EQ(MessageTexts()[0].rfind("This file holds sound only, no video", 0), 0u)
          << MessageTexts()[0];
      EXPECT_TRUE(std::filesystem::is_empty(folder));
      return;
    }
    std::vector<std::string> messages{kComplete};
    // Interlaced pictures are not encoded again at the cuts: the copy asks first, and the OK
    // given cuts at key frames.
    if (IsOriginalProfile(profile) && source.interlaced) {
      ASSERT_FALSE(MessageTexts().empty());
      EXPECT_EQ(MessageTexts()[0].rfind("This video cannot be cut exactly: its pictures are "
                                        "interlaced",
                                        0),
                0u)
          << MessageTexts()[0];
      messages.insert(messages.begin(), MessageTexts()[0]);
    }
    ASSERT_EQ(MessageTexts(), messages);
    ASSERT_EQ(driver.ClipList().size(), 1u);
    const std::string clip = driver.ClipList()[0];
    if (IsOriginalProfile(profile)) return;  // the copy has a table of its own below

    const Expected e = ExpectedFrom(CommandFor(profileIndex, clip), clip);
    MediaFacts got;
    std::string error;
    ASSERT_TRUE(ProbeMedia(clip, media::kProbeFrameTimes, got, error)) << error;
    std::string decodeErrors;
    EXPECT_TRUE(DecodesCleanly(clip, &decodeErrors)) << decodeErrors;
    EXPECT_NE(got.containerName.find(e.container), std::string::npos) << got.containerName;
    EXPECT_EQ(got.videoCodec, e.videoCodec);
    EXPECT_EQ(got.videoBitDepth, 8) << got.pixelFormat;
    // The shape: the size asked for, or the source's size as a viewer sees it, in square
    // pixels unless the template states an aspect.
    const int wantWidth = e.width ? e.width : (source.displayWidth & ~1);
    const int wantHeight = e.height ? e.height : (source.displayHeight & ~1);
    // A template with an aspect of its own (the discs) shows its stored size at that shape.
    EXPECT_EQ(e.statesAspect ? got.codedWidth : got.displayWidth, wantWidth);
    EXPECT_EQ(e.statesAspect ? got.codedHeight : got.displayHeight, wantHeight);
    EXPECT_EQ(got.rotationDegrees, 0);
    if (!e.statesAspect) {
      EXPECT_EQ(got.sarNum, got.sarDen) << got.sarNum << ":" << got.sarDen;
    }
    if (source.interlaced && !e.keepsFields) {
      EXPECT_FALSE(got.interlaced);
    }
    // Rate and length: a constant rate, and the planned length within one frame.
    const double rate = e.frameRate > 0 ? e.frameRate : state.m_dFrameRate;
    EXPECT_FALSE(got.variableFrameRate);
    ASSERT_GE(got.frameTimes.size(), 2u);
    // The usual step between pictures (a cut's first pictures are the frame-exact cutting's
    // business, judged by its own tests).
    std::vector<double> steps;
    for (std::size_t k = 1; k < got.frameTimes.size(); ++k) {
      steps.push_back(got.frameTimes[k] - got.frameTimes[k - 1]);
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double step = steps[steps.size() / 2];
    EXPECT_NEAR(step, 1.0 / rate, 0.0011);  // Matroska keeps whole milliseconds
    const double planned = state.m_dMarkEnd - state.m_dMarkStart;
    EXPECT_NEAR(static_cast<double>(got.frameTimes.size()), planned * rate, 1.0 + 1e-6);
    // Sound: what the profile says, whatever the source had.
    // PSP players need a sound track: a silent one is made up.
    if (source.hasAudio || e.format == "psp") {
      ASSERT_TRUE(got.hasAudio);
      EXPECT_EQ(got.audioCodec, e.audioCodec);
      if (e.sampleRate) {
        EXPECT_EQ(got.audioSampleRate, e.sampleRate);
      }
      if (e.channels) {
        EXPECT_EQ(got.audioChannels, e.channels);
      }
      EXPECT_EQ(got.audioStreamCount, 1);
      const Spans spans = StreamSpans(clip);
      EXPECT_NEAR(spans.videoEnd - spans.videoStart, spans.audioEnd - spans.audioStart, 0.04);
    }
    EXPECT_EQ(got.subtitleStreamCount, 0);
    // A portrait picture inside a landscape frame sits between dark bars.
    if (source.displayHeight > source.displayWidth && wantWidth > wantHeight &&
        choices.letterbox) {
      const auto [edge, middle] = EdgeAndMiddle(clip, wantWidth, wantHeight);
      EXPECT_LT(edge, 40) << "left bar";
      EXPECT_GT(middle, 40) << "picture";
    }
  }
};

// One input per test, so they can run side by side: each input meets a share of the
// profiles in turn (every profile meets one or two inputs), and the modern profiles meet the
// portrait phone video. QUILLET_EVERY_PAIR=1 runs every input through every profile (slow:
// for a release check).
class EveryProfileTest : public EverydayInputTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryProfileTest, GivesACorrectClipOrARefusal) {
  const bool everyPair = std::getenv("QUILLET_EVERY_PAIR") != nullptr;
  const std::size_t k = GetParam();
  std::string error;
  ASSERT_TRUE(Media::Get().Ensure(k, error)) << error;
  constexpr int kShare = 8;
  for (int i = 0; i < settings.ProfileCount; ++i) {
    const OutputProfile& profile = *table.ProfileAt(i);
    if (IsDiscImageProfile(profile)) continue;  // the disc image tests cover them
    const bool modern = std::string(profile.profile_shortname).rfind("modern-", 0) == 0;
    const bool chosen = (i + static_cast<int>(k)) % kShare == 0 || (modern && k == 0);
    if (!chosen && !everyPair) continue;
    Check(k, i, (i + static_cast<int>(k)) % 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, EveryProfileTest,
                         ::testing::Range<std::size_t>(0, Inputs().size()));

// The engine and the tools read a source's facts in their own process: they must be ffprobe's,
// rotation, pixel shape, fields, tracks, key frames and pictures' times and all.
TEST_F(EverydayInputTest, FilesAreReadAsFfprobeReadsThem) {
  for (std::size_t k = 0; k < Inputs().size(); ++k) {
    SCOPED_TRACE(Inputs()[k].name);
    std::string error;
    ASSERT_TRUE(Media::Get().Ensure(k, error)) << error;
    testing::ExpectTheReadingFfprobeGives(Media::Get().paths[k]);
  }
}

// Sound without pictures: the copy cuts it in its own container.
TEST_F(EverydayInputTest, SoundOnlyIsCutByTheCopy) {
  const std::size_t k = Inputs().size() - 1;
  ASSERT_EQ(std::string(Inputs()[k].file), "music.m4a");
  std::string error;
  ASSERT_TRUE(Media::Get().Ensure(k, error)) << error;
  int copy = -1;
  for (int i = 0; i < settings.ProfileCount; ++i) {
    if (IsOriginalProfile(*table.ProfileAt(i))) copy = i;
  }
  ASSERT_GE(copy, 0);
  ResetState();
  settings.OutputFormat = copy;
  UseSource(k);
  RunJob(out.File("sound/"));
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
  ASSERT_EQ(driver.ClipList().size(), 1u);
  const std::string clip = driver.ClipList()[0];
  EXPECT_EQ(std::filesystem::path(clip).extension().string(), ".m4a");
  MediaFacts got;
  ASSERT_TRUE(ProbeMedia(clip, media::kProbeBasic, got, error)) << error;
  EXPECT_FALSE(got.hasVideo);
  EXPECT_EQ(got.audioCodec, "aac");
  EXPECT_NEAR(got.durationSeconds, state.m_dMarkEnd - state.m_dMarkStart, 0.05);
}

struct CopyCase {
  const char* file;
  std::vector<std::string> codecs;
  const char* container;  // a piece of format_name
  int audioTracks, subtitles;
  bool chapters;
  bool refused = false;  // the copy is refused before it starts, nothing written
  bool exactUnavailable = false;  // no exact cut for its codec: asked, then cut at key frames
};

const std::vector<CopyCase>& CopyCases() {
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast"};
  const std::vector<std::string> twoTracks = {"-map", "0:v", "-map", "1:a", "-map", "1:a"};
  static const std::vector<CopyCase> cases = {
      {"a.mkv", Joined({twoTracks, {"-map", "2:s"}, h264, {"-c:a", "aac", "-c:s", "srt"}}),
       "matroska", 2, 1, true},
      // VP9 is cut exactly: its seams are encoded again with libvpx.
      {"a.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"},
       "webm", 1, 0, false},
      {"a.ts", Joined({twoTracks, h264, {"-c:a", "aac"}}), "mpegts", 2, 0, false},
      {"a.m2ts", Joined({h264, {"-c:a", "ac3", "-mpegts_m2ts_mode", "1"}}), "mpegts", 1, 0, false},
      {"a.MTS", Joined({h264, {"-c:a", "ac3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}}), "mpegts",
       1, 0, false},
      {"a.ogv", {"-c:v", "libtheora", "-c:a", "libvorbis"}, "ogg", 1, 0, false, false, true},
      {"a.mov", Joined({h264, {"-c:a", "aac"}}), "mov", 1, 0, false},
      {"a.mp4", Joined({twoTracks, {"-map", "2:s"}, h264, {"-c:a", "aac", "-c:s", "mov_text"}}),
       "mp4", 2, 1, true},
      // A phone's turned picture: the rotation travels with the copy.
      {"a.m4v", Joined({h264, {"-c:a", "aac", "-metadata:s:v:0", "rotate=90"}}), "mp4", 1, 0,
       false},
      {"a.avi", {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, "avi", 1, 0, false},
      {"a.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}, "mpeg", 1, 0, false},
      {"a.vob", {"-c:v", "mpeg2video", "-c:a", "ac3", "-f", "vob"}, "mpeg", 1, 0, false},
      {"a.flv", {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"}, "flv", 1, 0, false, false,
       true},
      {"a.wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}, "asf", 1, 0, false, false, true},
      {"a.asf", {"-c:v", "wmv2", "-c:a", "wmav2"}, "asf", 1, 0, false, false, true},
      {"a.3gp", {"-c:v", "mpeg4", "-c:a", "aac", "-ac", "1", "-ar", "16000"}, "mp4", 1, 0, false},
      // A container outside the list goes into Matroska, or is refused where Matroska cannot
      // take the codec either (RealVideo 2, the only video ffmpeg writes into RealMedia).
      {"a.nut", Joined({h264, {"-c:a", "aac"}}), "matroska", 1, 0, false},
      {"a.rmvb", {"-c:v", "rv20", "-c:a", "ac3", "-f", "rm"}, "matroska", 1, 0, false, true},
  };
  return cases;
}

class CopyTest : public EverydayInputTest, public ::testing::WithParamInterface<std::size_t> {};

// The lossless copy keeps each container, its extension and every stream it carries.
TEST_P(CopyTest, KeepsTheContainerWithItsStreams) {
  TempFolder sources;
  const auto picture = Picture("160x120", "25", 1);
  const auto tone = Tone(48000, 1);
  const std::vector<std::string> gop = {"-g", "5"};
  const std::string subtitles = sources.Write(
      "s.srt", "1\n00:00:00,000 --> 00:00:00,900\nHello\n\n");
  const std::string chapters = sources.Write(
      "ch.txt", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n");
  const int copy = [&] {
    for (int i = 0; i < settings.ProfileCount; ++i) {
      if (IsOriginalProfile(*table.ProfileAt(i))) return i;
    }
    return -1;
  }();
  ASSERT_GE(copy, 0);
  {
    const CopyCase& c = CopyCases()[GetParam()];
    SCOPED_TRACE(c.file);
    const std::string path = sources.File(c.file);
    std::vector<std::string> argv =
        Joined({{"ffmpeg", "-nostdin", "-v", "error", "-y"}, picture, tone});
    // Inputs 2 and 3: the subtitles and the chapters, where the case has them.
    if (c.subtitles) argv.insert(argv.end(), {"-i", subtitles});
    if (c.chapters) argv.insert(argv.end(), {"-i", chapters, "-map_chapters", "3"});
    if (std::find(c.codecs.begin(), c.codecs.end(), "-map") == c.codecs.end()) {
      argv.insert(argv.end(), {"-map", "0:v", "-map", "1:a"});
    }
    argv.insert(argv.end(), c.codecs.begin(), c.codecs.end());
    argv.insert(argv.end(), gop.begin(), gop.end());
    argv.push_back(path);
    const auto made = RunCapture(argv);
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    MediaFacts source;
    std::string error;
    ASSERT_TRUE(ProbeMedia(path, media::kProbeBasic, source, error)) << error;

    ResetState();
    settings.OutputFormat = copy;
    state.m_strSourcePath = path;
    state.m_nVideoWidth = source.displayWidth;
    state.m_nVideoHeight = source.displayHeight;
    state.m_dFrameRate = 25;
    state.m_split.mode = choices.split.mode = kSplitOneBlock;
    state.m_dMarkStart = 0.4;
    state.m_dMarkEnd = 0.9;
    const std::string folder = out.File(std::string("copy-") + c.file + "/");
    RunJob(folder);
    if (c.refused) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                    "Doesn't support splitting this video to the output format "
                                    "same as original video.\nPlease select another output "
                                    "format to try again.\n\n"});
      EXPECT_TRUE(std::filesystem::is_empty(folder));
      return;
    }
    const CopyContainer expected = CopyContainerFor(path);
    std::vector<std::string> messages{kComplete};
    if (expected.intoMatroska) {
      messages.insert(messages.begin(), "This video's container cannot be written again, so the "
                                        "clips are copied into MKV files.");
    }
    // Theora, FLV and Windows Media pictures are not encoded again at the cuts: the job
    // asks first, and the OK given cuts at key frames.
    if (c.exactUnavailable) {
      ASSERT_FALSE(MessageTexts().empty());
      EXPECT_EQ(MessageTexts()[0].rfind("This video cannot be cut exactly: its " +
                                            source.videoCodec + " pictures",
                                        0),
                0u)
          << MessageTexts()[0];
      messages.insert(messages.begin(), MessageTexts()[0]);
    }
    ASSERT_EQ(MessageTexts(), messages);
    ASSERT_EQ(driver.ClipList().size(), 1u);
    const std::string clip = driver.ClipList()[0];
    EXPECT_EQ(std::filesystem::path(clip).extension().string(), expected.clipExtension);
    MediaFacts got;
    ASSERT_TRUE(ProbeMedia(clip, media::kProbeBasic, got, error)) << error;
    std::string decodeErrors;
    EXPECT_TRUE(DecodesCleanly(clip, &decodeErrors)) << decodeErrors;
    EXPECT_NE(got.containerName.find(c.container), std::string::npos) << got.containerName;
    EXPECT_EQ(got.videoCodec, source.videoCodec);
    EXPECT_EQ(got.audioCodec, source.audioCodec);
    EXPECT_EQ(got.codedWidth, source.codedWidth);
    EXPECT_EQ(got.rotationDegrees, source.rotationDegrees);
    EXPECT_EQ(got.audioStreamCount, c.audioTracks);
    EXPECT_EQ(got.subtitleStreamCount, c.subtitles);
    if (c.chapters) {
      // Only the chapters the clip reaches, cut to it.
      EXPECT_GE(got.chapterCount, 1);
      EXPECT_LE(got.chapterCount, 2);
    }
    // Starts near its own zero (a transport stream at its usual small offset), no longer
    // than the range plus the key frame it began at.
    EXPECT_LT(got.startTime, 1.5);
    EXPECT_GT(got.durationSeconds, 0.3);
    EXPECT_LT(got.durationSeconds, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, CopyTest,
                         ::testing::Range<std::size_t>(0, CopyCases().size()));

}  // namespace
}  // namespace quillet
