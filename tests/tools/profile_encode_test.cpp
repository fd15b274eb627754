// SPDX-License-Identifier: GPL-3.0-or-later
// Every shipped profile, run through the real split job with the real tools, must turn
// generated videos into clips that hold what the profile promises and play to the end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "built_tools_fixture.h"
#include "core/database_key.h"
#include "core/profile_database.h"
#include "engine/command_builder.h"
#include "engine/command_line.h"
#include "media_probe.h"

namespace quillet {
namespace {

using quillet::testing::DecodesCleanly;
using quillet::testing::HaveProgram;
using quillet::testing::MakeSource;
using quillet::testing::MediaInfo;
using quillet::testing::Probe;
using quillet::testing::RunCapture;
using quillet::testing::TempFolder;

// Runs the profiles of the decoded database through the split job and holds the clips against what
// the encoder's command line asked for. Sources encodes the input videos once; the fixture loads
// the profiles, and a test then picks profile, source, mode and marks before RunJob starts the
// job. ExpectedFrom turns the arguments from CommandFor into an Expected, which is compared with
// ffprobe's MediaInfo, a full decode and a frame count. Split settings go into both state and
// choices, and ResetState comes before the settings of each round.
constexpr char kComplete[] = "   Mission complete!    \n";

// These values become the expected ones when a stream is copied or the command sets no frame rate,
// so they have to agree with what MakeSource was told.
struct Source {
  std::string path;
  int width;
  int height;
  double frameRate;
  std::string videoCodec;  // as ffprobe names it
};

// Generated once for the whole suite: the containers and codecs users bring most.
class Sources {
 public:
  // A function-local static: the videos are encoded on the first call, from SetUp, and later tests
  // reuse the same files. Tests must therefore leave them as they are.
  static Sources& Get() {
    static Sources sources;
    return sources;
  }
  // Stays false when a program is missing or an encode fails. SetUp then skips the test, so test
  // bodies index list and use longMpeg without checking.
  bool ok = false;
  std::vector<Source> list;
  Source longMpeg;

 private:
  // folder_ is declared after list and longMpeg, yet can be used here because members are
  // constructed before the body runs. A member initializer for list could not use it.
  Sources() {
    if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) return;
    // Two names hold spaces and one an ampersand, so a command line that leaves its paths unquoted
    // breaks on them.
    list = {
        {folder_.File("wide h264.mp4"), 640, 360, 25.0, "h264"},
        {folder_.File("mpeg4 & mp3.avi"), 320, 240, 30000.0 / 1001, "mpeg4"},
        {folder_.File("mpeg2.mpg"), 352, 288, 25.0, "mpeg2video"},
    };
    // The && chain stops at the first failed encode. The second rate is passed as a fraction,
    // which ffmpeg takes exactly; the list holds its value, about 29.97.
    ok = MakeSource(list[0].path, 640, 360, "25", 6,
                    {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac"}) &&
         MakeSource(list[1].path, 320, 240, "30000/1001", 6,
                    {"-c:v", "mpeg4", "-c:a", "libmp3lame"}) &&
         MakeSource(list[2].path, 352, 288, "25", 6, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"});
    // The megabyte test marks 1.0 to 23.0 s, which the 6 s videos above could not fill.
    longMpeg = {folder_.File("long.mpg"), 352, 288, 25.0, "mpeg2video"};
    ok = ok && MakeSource(longMpeg.path, 352, 288, "25", 24,
                          {"-c:v", "mpeg2video", "-b:v", "1500k", "-c:a", "mp2", "-f", "vob"});
  }
  TempFolder folder_;
};

// What the filled template asks for, read back from the command line the job runs.
struct Expected {
  std::string container;  // a piece of ffprobe's format_name
  std::string videoCodec;
  std::string audioCodec;
  int width = 0;  // 0: not fixed by the command
  int height = 0;
  double frameRate = 0;
  int sampleRate = 0;
  bool copy = false;
};

// Splits on colons, then on the first equals sign: "vcodec=mpeg4:trell" gives one entry, since an
// item without a value is dropped. A repeated name keeps its last value. Empty text makes one pass
// with an empty item and returns an empty map.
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

// Collects the options first and settles container, copy and frame rate after the loop, because
// options may stand in any order and a later one can change what an earlier one means.
Expected ExpectedFrom(const std::vector<std::string>& argv, const Source& source,
                      const std::string& outputPath) {
  static const std::map<std::string, std::string> kVideo = {
      {"mpeg4", "mpeg4"}, {"h264", "h264"},         {"msmpeg4", "msmpeg4v3"}, {"wmv2", "wmv2"},
      {"flv", "flv1"},    {"mpeg1video", "mpeg1video"}, {"mpeg2video", "mpeg2video"},
      {"hevc", "hevc"},   {"av1", "av1"},               {"vp9", "vp9"}};
  Expected e;
  std::string of = "avi";
  std::string lavf;
  // Looks at each argument with its successor; stopping one short keeps argv[i + 1] in range. When
  // an option is repeated, the last one counts.
  for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
    const std::string& a = argv[i];
    const std::string& v = argv[i + 1];
    if (a == "-ovc" && v == "copy") e.copy = true;
    if (a == "-lavcopts") {
      const auto sub = SubOptions(v);
      // The table maps encoder names to ffprobe's, such as flv to flv1. A name it lacks makes at()
      // throw and the test fail, so a profile with a new codec needs an entry.
      if (sub.count("vcodec")) e.videoCodec = kVideo.at(sub.at("vcodec"));
      if (sub.count("acodec")) e.audioCodec = sub.at("acodec");
    }
    if (a == "-vf") {
      int w = 0, h = 0, w2 = 0, h2 = 0;
      // sscanf returns how many numbers it filled. "scale=320:240,expand=352:288" gives 4 and the
      // padded size 352x288 counts; a lone scale gives 2. Zero or negative sizes in a lone scale
      // leave the size unchecked.
      const int n = std::sscanf(v.c_str(), "scale=%d:%d,expand=%d:%d", &w, &h, &w2, &h2);
      if (n == 4) {
        // Clearing the lowest bit rounds down to an even number: 353 becomes 352.
        e.width = w2 & ~1;
        e.height = h2 & ~1;
      } else if (n == 2 && w > 0 && h > 0) {
        e.width = w & ~1;
        e.height = h & ~1;
      }
    }
    if (a == "-ofps") e.frameRate = quillet::testing::Ratio(v);
    if (a == "-srate") e.sampleRate = std::atoi(v.c_str());
    if (a == "-of") of = v;
    // Takes what follows the equals sign, so "format=flv" gives "flv". Without one, npos + 1 wraps
    // to 0 and the whole text is kept.
    if (a == "-lavfopts") lavf = v.substr(v.find('=') + 1);
  }
  if (of == "avi") e.container = "avi";
  if (of == "mpeg") e.container = "mpeg";
  if (of == "lavf") {
    // With no muxer named, the output file's extension decides.
    const std::string format = lavf.empty() ? outputPath.substr(outputPath.rfind('.') + 1) : lavf;
    // wmv files are ASF to ffprobe. A word not singled out here or in the loop below falls to
    // "mp4", which is one of the names in ffprobe's list for that family.
    e.container = format == "flv" ? "flv" : (format == "asf" || format == "wmv") ? "asf"
                : format == "rm" ? "rm" : "mp4";
    // ffprobe names these muxers' files by the same word (Matroska and WebM share one reader).
    for (const char* same : {"mov", "matroska", "webm", "mpegts", "ogg"}) {
      if (format == same) e.container = same;
    }
  }
  // Copied pictures keep the source's codec and size, so this has to come after the loop and
  // override whatever a scale option gave.
  if (e.copy) {
    e.videoCodec = source.videoCodec;
    e.width = source.width;
    e.height = source.height;
  }
  // Zero means no -ofps was seen: the pictures keep the source's rate.
  if (e.frameRate == 0) e.frameRate = source.frameRate;
  return e;
}

class ProfileEncodeTest : public quillet::testing::BuiltToolsJobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    // A skip in SetUp keeps the test body from running, so no test meets a missing source.
    if (!Sources::Get().ok) GTEST_SKIP() << "ffmpeg and ffprobe are needed (package ffmpeg)";
    const auto decoded = DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp.path(), kDatabaseKey,
                                               settings.ProfileNames, table);
    ASSERT_EQ(decoded.result, ScrambleResult::kDone);
    // The count comes from the decoded names, so this must follow the decode; the loops of the
    // tests and NewChoice below depend on it.
    settings.ProfileCount = static_cast<int>(settings.ProfileNames.size());
    for (int i = 0; i < settings.ProfileCount; ++i) table.NewChoice(i);
  }

  // Fills in by hand the properties of the opened video that the job reads from the state. A wrong
  // size or rate here would reach the command line.
  void UseSource(const Source& source) {
    state.m_strSourcePath = source.path;
    state.m_nVideoWidth = source.width;
    state.m_nVideoHeight = source.height;
    state.m_dFrameRate = source.frameRate;
  }

  // The command line the job gives the encoder for clip 0, split as the tool sees it.
  std::vector<std::string> CommandFor(int profile, const std::string& output) {
    // Sets the profile again so that the command belongs to the given one. Marks, mode and source
    // are taken from the current state, so call it before the next ResetState.
    settings.OutputFormat = profile;
    EncoderCommandBuilder builder(CommandInputs::From(
        JobFromWindow(state, settings, table), "R", temp.path()));
    ClipJob clip;
    clip.startSeconds = state.m_dMarkStart;
    clip.lengthSeconds = state.m_dMarkEnd - state.m_dMarkStart;
    clip.outputPath = output;
    return SplitCommandLine(builder.BuildCommandLine(clip, state.m_split.mode));
  }

  // Expects profile, source, mode and marks to be set already. The folder goes into state and
  // choices alike, and old messages are cleared so that MessageTexts holds this run's alone.
  void RunJob(const std::string& outputFolder) {
    std::filesystem::create_directories(outputFolder);
    state.m_strOutputFolder = outputFolder;
    choices.outputFolder = outputFolder;
    reporter.messages.clear();
    StartSplitting();
  }
};

// Decodes the first video stream and counts its pictures instead of relying on a number in the
// header. Output that is not a number, as after a failed run, counts as 0.
int CountFrames(const std::string& path) {
  const auto run = RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_frames", "-of",
                               "default=noprint_wrappers=1:nokey=1", path});
  return std::atoi(run.out.c_str());
}

TEST_F(ProfileEncodeTest, EveryProfileMakesClipsThatHoldWhatItPromises) {
  const auto& sources = Sources::Get().list;
  for (int i = 0; i < settings.ProfileCount; ++i) {
    const OutputProfile& profile = *table.ProfileAt(i);
    if (IsDiscImageProfile(profile)) continue;  // checked below with their images
    // The stream copy keeps each container of its own; every other profile takes one source.
    const std::size_t first = IsOriginalProfile(profile) ? 0 : i % sources.size();
    // An ordinary profile takes source i % 3, so profile 4 gets the second one; the stream copy
    // goes through the whole list.
    const std::size_t last = IsOriginalProfile(profile) ? sources.size() : first + 1;
    for (std::size_t k = first; k < last; ++k) {
      SCOPED_TRACE(std::string(profile.name) + " from " + sources[k].path);
      ResetState();
      settings.OutputFormat = i;
      UseSource(sources[k]);
      state.m_split.mode = choices.split.mode = kSplitOneBlock;
      state.m_dMarkStart = 1.0;
      state.m_dMarkEnd = 3.0;
      RunJob(out.File(std::to_string(i) + "-" + std::to_string(k) + "/"));
      // One message and no other: an error or extra notice stops the test before the clip list is
      // read.
      ASSERT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
      ASSERT_EQ(driver.ClipList().size(), 1u);
      const std::string clip = driver.ClipList()[0];

      // Built from the same state the job just ran with, so the expectation follows the profile's
      // template and needs no table of its own.
      const Expected e = ExpectedFrom(CommandFor(i, clip), sources[k], clip);
      const MediaInfo info = Probe(clip);
      ASSERT_TRUE(info.readable) << clip;
      std::string errors;
      EXPECT_TRUE(DecodesCleanly(clip, &errors)) << errors;
      // format_name can be a comma-separated list of names, hence a search for a piece of it and
      // not a comparison.
      EXPECT_NE(info.format.find(e.container), std::string::npos) << info.format;
      EXPECT_EQ(info.videoCodec, e.videoCodec);
      // Source records no audio codec, so a copy has nothing to compare with.
      if (!e.copy) {
        EXPECT_EQ(info.audioCodec, e.audioCodec);
      }
      if (e.width) {
        EXPECT_EQ(info.width, e.width);
        EXPECT_EQ(info.height, e.height);
      }
      EXPECT_NEAR(info.frameRate, e.frameRate, 0.01);
      if (e.sampleRate) {
        EXPECT_EQ(info.sampleRate, e.sampleRate);
      }
      if (!e.copy) {
        // The marks span 2 s: at 25 frames a second 49 to 51 pictures pass.
        EXPECT_NEAR(CountFrames(clip), 2.0 * e.frameRate, 1.0);
      }
    }
  }
}

TEST_F(ProfileEncodeTest, DiscImageProfilesMakeImagesThatReadersAccept) {
  const Source& source = Sources::Get().list[0];
  for (int i = 0; i < settings.ProfileCount; ++i) {
    const OutputProfile& profile = *table.ProfileAt(i);
    if (!IsDiscImageProfile(profile)) continue;
    // 0 is NTSC and 1 is PAL, as the trace text shows.
    for (int tvType : {0, 1}) {
      SCOPED_TRACE(std::string(profile.name) + (tvType ? " PAL" : " NTSC"));
      ResetState();
      settings.OutputFormat = i;
      choices.tvType = tvType;
      UseSource(source);
      state.m_split.mode = choices.split.mode = kSplitIntoClips;
      state.m_split.clips = choices.split.clips = 2;
      state.m_dMarkStart = 0.5;
      state.m_dMarkEnd = 4.5;
      const std::string folder = out.File(std::to_string(i) + "-" + std::to_string(tvType) + "/");
      RunJob(folder);
      ASSERT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
      ASSERT_EQ(driver.ClipList().size(), 2u);
      for (int k = 0; k < 2; ++k) {
        // The clips are intermediate files here; the list still names them after the job has
        // turned them into images.
        EXPECT_FALSE(std::filesystem::exists(driver.ClipList()[k])) << "clip removed once imaged";
        const std::string image = folder + (k == 0 ? "MyDisc" : "MyDisc_1");
        if (HasKindMarker(profile, kind::kVcdImage)) {
          EXPECT_GT(std::filesystem::file_size(image + "/VideoCD.bin"), 0u);
          EXPECT_TRUE(std::filesystem::exists(image + "/VideoCD.cue"));
          // The reader programs are optional: without them the checks on the files themselves
          // still count.
          if (HaveProgram("vcd-info")) {
            const auto run = RunCapture({"vcd-info", "--no-banner", "--cue-file", image + "/VideoCD.cue"});
            EXPECT_EQ(run.exitStatus, 0) << run.err;
          }
        } else {
          EXPECT_TRUE(std::filesystem::exists(image + "/VIDEO_TS/VIDEO_TS.IFO")) << image;
          EXPECT_TRUE(std::filesystem::is_directory(image + "/AUDIO_TS"));
          if (HaveProgram("lsdvd")) {
            const auto run = RunCapture({"lsdvd", image});
            EXPECT_EQ(run.exitStatus, 0) << run.err;
          }
        }
      }
    }
  }
}

// Returns the first match, or -1 when no profile has the name. Callers must test for -1 before the
// value is used as an index.
int ProfileIndex(const AppSettings& settings, const ProfileTable& table, const char* shortname) {
  for (int i = 0; i < settings.ProfileCount; ++i) {
    if (std::string(table.ProfileAt(i)->profile_shortname) == shortname) return i;
  }
  return -1;
}

TEST_F(ProfileEncodeTest, ClipsOfModesOneAndTwoLastAsPlanned) {
  const Source& source = Sources::Get().list[1];
  // The marks below span 4.5 s: three clips get 1.5 s each, while a cut every 2 s leaves 0.5 s for
  // the last.
  struct Case {
    const char* shortname;
    int mode;
    double value;
    std::vector<double> lengths;
  } cases[] = {
      {"generic-mp4-h264", kSplitIntoClips, 3, {1.5, 1.5, 1.5}},
      {"generic-avi", kSplitEverySeconds, 2, {2.0, 2.0, 0.5}},
      {"generic-mpeg2", kSplitEverySeconds, 2, {2.0, 2.0, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortname);
    ResetState();
    settings.OutputFormat = ProfileIndex(settings, table, c.shortname);
    ASSERT_GE(settings.OutputFormat, 0);
    UseSource(source);
    state.m_split.mode = choices.split.mode = c.mode;
    // The value goes into both fields; the mode decides which of them the job uses.
    state.m_split.clips = choices.split.clips = c.value;
    state.m_split.seconds = choices.split.seconds = c.value;
    state.m_dMarkStart = 0.5;
    state.m_dMarkEnd = 5.0;
    RunJob(out.File(std::string(c.shortname) + "-" + std::to_string(c.mode) + "/"));
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
    ASSERT_EQ(driver.ClipList().size(), c.lengths.size());
    // The rate is read from the first clip, as the profile may change it. One frame of tolerance
    // covers lengths that are no whole number of frames.
    const double fps = Probe(driver.ClipList()[0]).frameRate;
    for (std::size_t k = 0; k < c.lengths.size(); ++k) {
      EXPECT_NEAR(CountFrames(driver.ClipList()[k]), c.lengths[k] * fps, 1.0) << "clip " << k;
    }
  }
}

TEST_F(ProfileEncodeTest, MegabyteClipsFillTheirSizeAndFollowEachOther) {
  const Source& source = Sources::Get().longMpeg;
  for (const char* shortname : {"generic-mpeg1", "generic-mp4"}) {
    SCOPED_TRACE(shortname);
    ResetState();
    settings.OutputFormat = ProfileIndex(settings, table, shortname);
    ASSERT_GE(settings.OutputFormat, 0);
    UseSource(source);
    state.m_split.mode = choices.split.mode = kSplitEveryMegabytes;
    state.m_split.megabytes = choices.split.megabytes = 1;
    state.m_dMarkStart = 1.0;
    state.m_dMarkEnd = 23.0;
    RunJob(out.File(std::string(shortname) + "/"));
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
    const auto& clips = driver.ClipList();
    ASSERT_GE(clips.size(), 2u);
    double covered = 0.0;
    for (std::size_t k = 0; k < clips.size(); ++k) {
      const auto size = std::filesystem::file_size(clips[k]);
      // The last clip may be full too: the job also ends once less than 2 s are left.
      EXPECT_LE(size, 1048576u) << "clip " << k;
      // A clip that is followed by another must come within 1024 bytes of the limit; the last may
      // be shorter because the range ran out.
      if (k + 1 < clips.size()) {
        EXPECT_GE(size, 1048576u - 1024) << "clip " << k;
      }
      std::string errors;
      EXPECT_TRUE(DecodesCleanly(clips[k], &errors)) << errors;
      covered += Probe(clips[k]).duration;
    }
    // The clips follow each other through the status record (which counts the pictures'
    // time; a file's duration may add an audio tail of a few milliseconds); the job stops
    // once less than two seconds of the range are left.
    EXPECT_NEAR(record.Block().rangePosition, covered, 0.04 * clips.size());
    // The range is 22 s, so the clips together must last between 20.0 and 22.1 s.
    EXPECT_GE(covered, 22.0 - 2.0);
    EXPECT_LE(covered, 22.0 + 0.1);
  }
}

}  // namespace
}  // namespace quillet
