// SPDX-License-Identifier: GPL-3.0-or-later
// Stream-copy cuts, judged frame by frame: every picture of a clip is decoded and compared
// with the source's pictures (bit for bit where copied, by PSNR where encoded again), the
// clips of a job must tile their range, and the sound must start where the picture does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cctype>
#include <map>
#include <stdexcept>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "copy_cut.h"
#include "media_probe.h"
#include "run_program.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::RunCapture;
using testing::TempFolder;
using tools::CopyCut;
using tools::CopyCutRequest;
using tools::CopyCutResult;
using tools::CutByCopy;

constexpr double kFps = 25.0;
constexpr double kSeconds = 6.0;

struct SourceSpec {
  const char* name;
  std::vector<std::string> codecArgs;
  bool exact;          // an exact cut can be made
  bool keyFrameCuts;   // closed groups: key-frame cuts find key frames inside the clips
  // Made as an MP4 and then written again by mkvmerge, as most Matroska files users bring
  // are: its own block layout, cues and time stamps (the MP4's priming delay kept).
  bool byMkvmerge = false;
};

// Tiny videos with B-frames and groups of 12 to 50 frames: closed and open groups, in the
// containers users copy most.
const SourceSpec kSources[] = {
    {"h264 long group.mp4",
     {"-c:v", "libx264", "-bf", "3", "-g", "50", "-sc_threshold", "0", "-c:a", "aac"}, true, true},
    {"h264 open group.mkv",
     {"-c:v", "libx264", "-bf", "3", "-g", "25", "-sc_threshold", "0", "-x264-params",
      "open-gop=1", "-c:a", "aac"},
     true, false},
    {"h264.ts",
     {"-c:v", "libx264", "-bf", "2", "-g", "25", "-sc_threshold", "0", "-c:a", "aac"}, true, true},
    {"hevc open group.mp4",
     {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=25:min-keyint=25:bframes=3",
      "-c:a", "aac"},
     true, false},
    {"hevc.mkv",
     {"-c:v", "libx265", "-x265-params",
      "log-level=error:keyint=25:min-keyint=25:bframes=3:open-gop=0", "-c:a", "aac"},
     true, true},
    {"mpeg2.mpg", {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-flags", "+cgop", "-sc_threshold", "1000000000", "-c:a", "mp2"},
     true, true},
    {"mpeg2 open group.mpg", {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-c:a", "mp2"}, true,
     false},
    {"mpeg4.mp4", {"-c:v", "mpeg4", "-g", "12", "-bf", "2", "-flags", "+cgop", "-sc_threshold", "1000000000",
      "-c:a", "aac"},
     true, true},
    {"vp9.webm", {"-c:v", "libvpx-vp9", "-g", "25", "-deadline", "realtime", "-c:a", "libopus"},
     true, true},
    {"h264 by mkvmerge.mkv",
     {"-c:v", "libx264", "-bf", "3", "-g", "50", "-sc_threshold", "0", "-c:a", "aac"}, true, true,
     true},
    {"hevc by mkvmerge.mkv",
     {"-c:v", "libx265", "-x265-params",
      "log-level=error:keyint=25:min-keyint=25:bframes=3:open-gop=0", "-tag:v", "hvc1", "-c:a",
      "aac"},
     true, true, true},
};

struct Span {
  double start;
  double length;
};

// Split modes over the range 0.52 .. 5.48 s: three equal clips (boundaries between frames)
// and a clip every 2 s (boundaries on frames, a short last clip). One block is the first clip
// of either, cut alone.
struct SplitSpec {
  const char* name;
  std::vector<Span> clips;
};
const SplitSpec kSplits[] = {
    {"3 equal clips", {{0.52, 4.96 / 3}, {0.52 + 4.96 / 3, 4.96 / 3}, {0.52 + 2 * 4.96 / 3, 4.96 / 3}}},
    {"every 2 s", {{0.52, 2.0}, {2.52, 2.0}, {4.52, 0.96}}},
};

bool HaveTools() {
  static const bool have = testing::HaveProgram("ffmpeg") && testing::HaveProgram("ffprobe");
  return have;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Every picture's checksum, in showing order.
std::vector<std::string> FrameSums(const std::string& path) {
  const auto run = RunCapture({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0",
                               "-fps_mode", "passthrough", "-f", "framemd5", "-"});
  std::vector<std::string> sums;
  for (const std::string& line : Lines(run.out)) {
    if (line[0] == '#') continue;
    sums.push_back(line.substr(line.rfind(',') + 2));
  }
  return sums;
}

struct AudioPacket {
  double time;
  double duration;
  std::string sum;
};

// What one ffprobe run tells of a file: its pictures' showing times and its first sound
// stream's packets (time, length, checksum), all from the file's start.
struct FileFacts {
  std::vector<double> frameTimes;
  std::vector<AudioPacket> audio;
};

FileFacts ProbeFile(const std::string& path) {
  // Packets may carry side data, printed as blocks of their own inside the packet's.
  const auto run = RunCapture(
      {"ffprobe", "-v", "error", "-show_data_hash", "md5", "-show_entries",
       "format=start_time:frame=media_type,best_effort_timestamp_time:"
       "packet=codec_type,stream_index,pts_time,duration_time,data_hash",
       path});
  FileFacts facts;
  double origin = 0.0;
  std::map<std::string, std::string> block;
  int audioStream = -1;
  for (const std::string& line : Lines(run.out)) {
    if (line == "[FRAME]" || line == "[PACKET]" || line == "[FORMAT]") {
      block.clear();
    } else if (line == "[/FORMAT]") {
      origin = std::atof(block["start_time"].c_str());
    } else if (line == "[/FRAME]") {
      if (block["media_type"] == "video") {
        // A program stream leaves some pictures without a time: one frame after the last.
        const std::string& t = block["best_effort_timestamp_time"];
        facts.frameTimes.push_back(t == "N/A" || t.empty()
                                       ? (facts.frameTimes.empty() ? 0.0
                                                                   : facts.frameTimes.back() +
                                                                         1.0 / kFps)
                                       : std::atof(t.c_str()));
      }
    } else if (line == "[/PACKET]") {
      if (block["codec_type"] != "audio") continue;
      const int stream = std::atoi(block["stream_index"].c_str());
      if (audioStream < 0) audioStream = stream;
      if (stream != audioStream) continue;
      facts.audio.push_back({std::atof(block["pts_time"].c_str()),
                             std::atof(block["duration_time"].c_str()), block["data_hash"]});
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      block[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  // The format's section comes last: times are made relative to it here.
  for (double& t : facts.frameTimes) t -= origin;
  for (AudioPacket& a : facts.audio) a.time -= origin;
  return facts;
}

// PSNR of each picture of the clip against the source pictures first .. first + count - 1.
std::vector<double> FramePsnr(const std::string& clip, const std::string& source, int first,
                              int count) {
  // Paired by their places, not their times: a program stream stores no time for many
  // pictures, and the decoder's guesses would pair the wrong ones.
  const std::string graph = "[1:v]trim=start_frame=" + std::to_string(first) +
                            ":end_frame=" + std::to_string(first + count) +
                            ",setpts=N/25/TB[r];[0:v]setpts=N/25/TB[c];"
                            "[c][r]psnr=stats_file=-";
  const auto run = RunCapture({"ffmpeg", "-v", "error", "-i", clip, "-i", source,
                               "-filter_complex", graph, "-f", "null", "-"});
  std::vector<double> values;
  for (const std::string& line : Lines(run.out)) {
    const auto at = line.find("psnr_avg:");
    if (at == std::string::npos) continue;
    const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
    values.push_back(value == "inf" ? 99.0 : std::atof(value.c_str()));
  }
  return values;
}

// How far the clip's sound is off its picture, against the source: the clip's first audio
// packet is found in the source by its checksum.
std::optional<double> AudioOffset(const FileFacts& clip, const std::vector<AudioPacket>& source,
                                  double clipFirstSourceFrame) {
  if (clip.audio.empty() || clip.frameTimes.empty()) return std::nullopt;
  for (const AudioPacket& s : source) {
    if (s.sum != clip.audio[0].sum) continue;
    return (clip.audio[0].time - clip.frameTimes[0]) - (s.time - clipFirstSourceFrame);
  }
  return std::nullopt;
}

bool MakeSource(const SourceSpec& spec, const std::string& path) {
  std::vector<std::string> argv = {
      "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25",
      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
      std::to_string(kSeconds)};
  argv.insert(argv.end(), spec.codecArgs.begin(), spec.codecArgs.end());
  const std::string made = spec.byMkvmerge ? path + ".mp4" : path;
  argv.push_back(made);
  if (RunCapture(argv).exitStatus != 0) return false;
  if (!spec.byMkvmerge) return true;
  // 1: written, with warnings.
  const int status = RunCapture({"mkvmerge", "-q", "-o", path, made}).exitStatus;
  return status == 0 || status == 1;
}

const SourceSpec& Spec(const std::string& name) {
  for (const SourceSpec& s : kSources) {
    if (name == s.name) return s;
  }
  throw std::logic_error("no source " + name);
}

// One source per test, so the table's rows run side by side.
class CopyCutSourceTest : public ::testing::TestWithParam<SourceSpec> {
 protected:
  TempFolder folder_;
};

std::string Extension(const std::string& name) { return name.substr(name.rfind('.')); }

TEST_P(CopyCutSourceTest, ClipsHoldTheSourcesFramesAndTileTheRange) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and ffprobe are needed (Debian package ffmpeg)";
  const SourceSpec& spec = GetParam();
  if (spec.byMkvmerge && RunCapture({"mkvmerge", "--version"}).exitStatus != 0)
    GTEST_SKIP() << "mkvmerge is needed (Debian package mkvtoolnix)";
  const std::string source = folder_.File(spec.name);
  ASSERT_TRUE(MakeSource(spec, source)) << "could not make " << spec.name;
  {
    const auto sourceSums = FrameSums(source);
    const FileFacts sourceFacts = ProbeFile(source);
    const auto& sourceTimes = sourceFacts.frameTimes;
    const auto& sourceAudio = sourceFacts.audio;
    ASSERT_EQ(sourceSums.size(), sourceTimes.size()) << spec.name;
    for (const CopyCut mode : {CopyCut::kExact, CopyCut::kKeyFrame}) {
      const char* modeName = mode == CopyCut::kExact ? "exact" : "key-frame";
      for (const SplitSpec& split : kSplits) {
        SCOPED_TRACE(std::string(spec.name) + ", " + modeName + ", " + split.name);
        int nextFrame = -1;  // the source frame the next clip must start with
        for (std::size_t k = 0; k < split.clips.size(); ++k) {
          const Span& span = split.clips[k];
          CopyCutRequest request;
          request.input = source;
          request.output = folder_.File("clip" + std::to_string(k) + Extension(spec.name));
          request.startSeconds = span.start;
          request.lengthSeconds = span.length;
          request.mode = mode;
          const CopyCutResult result = CutByCopy(request, [](double) {}, [] { return false; });
          if (mode == CopyCut::kExact && !spec.exact) {
            EXPECT_FALSE(result.ok);
            EXPECT_TRUE(result.exactUnavailable) << result.error;
            EXPECT_FALSE(std::filesystem::exists(request.output));
            break;
          }
          // In open groups only the file's first key frame starts a clean copy.
          if (mode == CopyCut::kKeyFrame && !spec.keyFrameCuts) {
            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.error.find("open groups"), std::string::npos) << result.error;
            EXPECT_FALSE(std::filesystem::exists(request.output));
            break;
          }
          // Both ends of a clip can fall on the same key frame: nothing to cut, said so.
          if (mode == CopyCut::kKeyFrame && !result.ok &&
              result.error.find("no key frame lies between") != std::string::npos) {
            EXPECT_FALSE(std::filesystem::exists(request.output));
            continue;
          }
          ASSERT_TRUE(result.ok) << "clip " << k << ": " << result.error;
          SCOPED_TRACE("clip " + std::to_string(k));

          // Which source frame the clip starts with.
          int first = 0;
          while (first < static_cast<int>(sourceTimes.size()) &&
                 sourceTimes[first] < span.start - 0.0005)
            ++first;
          int end = first;
          while (end < static_cast<int>(sourceTimes.size()) &&
                 sourceTimes[end] < span.start + span.length - 0.0005)
            ++end;
          const auto sums = FrameSums(request.output);
          if (mode == CopyCut::kKeyFrame) {
            // Starts at or after the mark, within a group, exactly where the last clip ended.
            first = static_cast<int>(std::find(sourceSums.begin(), sourceSums.end(),
                                               sums.empty() ? "" : sums[0]) -
                                     sourceSums.begin());
            ASSERT_LT(first, static_cast<int>(sourceSums.size())) << "first picture is foreign";
            EXPECT_GE(sourceTimes[first], span.start - 0.0005);
            EXPECT_LT(sourceTimes[first], span.start + 2.0 + 0.0005);
            if (nextFrame >= 0) {
              EXPECT_EQ(first, nextFrame) << "gap or overlap";
            }
            end = first + static_cast<int>(sums.size());
            EXPECT_TRUE(end >= static_cast<int>(sourceSums.size()) ||
                        sourceTimes[end] >= span.start + span.length - 0.0005)
                << "ends before the mark";
            EXPECT_EQ(result.encodedFrames, 0);
          } else {
            if (nextFrame >= 0) {
              EXPECT_EQ(first, nextFrame) << "gap or overlap";
            }
          }
          ASSERT_EQ(static_cast<int>(sums.size()), end - first);
          EXPECT_EQ(result.frames, end - first);
          // Copied pictures are the source's, bit for bit; the others form the seams at the
          // clip's ends and must be close to the source's pictures.
          int exactCount = 0, head = 0, tail = 0;
          for (int i = 0; i < end - first; ++i) {
            if (sums[i] == sourceSums[first + i]) {
              ++exactCount;
            } else if (exactCount == 0) {
              ++head;
            } else {
              ++tail;
              EXPECT_TRUE(i + 1 == end - first || sums[i + 1] != sourceSums[first + i + 1])
                  << "picture " << i << " differs inside the copied part";
            }
          }
          EXPECT_EQ(head + tail, result.encodedFrames);
          if (head + tail > 0) {
            const auto psnr = FramePsnr(request.output, source, first, end - first);
            ASSERT_EQ(static_cast<int>(psnr.size()), end - first);
            for (int i = 0; i < end - first; ++i) {
              if (i < head || i >= end - first - tail) {
                EXPECT_GE(psnr[i], 45.0) << "seam picture " << i;
              }
            }
          }
          // The sound: off the picture by at most one audio frame.
          if (!sourceAudio.empty()) {
            const auto offset =
                AudioOffset(ProbeFile(request.output), sourceAudio, sourceTimes[first]);
            ASSERT_TRUE(offset.has_value()) << "no source sound found in the clip";
            EXPECT_LE(std::abs(*offset), sourceAudio[0].duration + 1e-6);
          }
          nextFrame = end;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, CopyCutSourceTest, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<SourceSpec>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(CopyCutTest, RefusalsAndCancelLeaveNoFile) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and ffprobe are needed (Debian package ffmpeg)";
  TempFolder folder;
  for (const char* name : {"h264 long group.mp4", "h264.ts"})
    ASSERT_TRUE(MakeSource(Spec(name), folder.File(name))) << name;
  // Pictures no exact cut encodes again.
  const SourceSpec flv{"flv1.flv", {"-c:v", "flv1", "-g", "25", "-c:a", "libmp3lame", "-ar", "44100"},
                       false, true};
  ASSERT_TRUE(MakeSource(flv, folder.File(flv.name)));
  struct Case {
    const char* what;
    const char* source;
    double start, length;
    CopyCut mode;
    bool cancel;
    const char* inError;
  };
  const Case cases[] = {
      {"a range between two key frames", "h264 long group.mp4", 2.2, 0.5, CopyCut::kKeyFrame,
       false, "key frame"},
      {"a range past the end", "h264.ts", 7.0, 1.0, CopyCut::kExact, false, "no video frame"},
      {"a codec exact cut does not encode", "flv1.flv", 1.0, 1.0, CopyCut::kExact, false,
       "key-frame cut"},
      {"cancelled", "h264.ts", 1.0, 3.0, CopyCut::kExact, true, "cancel"},
      {"a missing input", "none.mp4", 1.0, 1.0, CopyCut::kKeyFrame, false, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyCutRequest request;
    request.input = folder.File(c.source);
    request.output = folder.File(std::string("refused") + Extension(c.source));
    request.startSeconds = c.start;
    request.lengthSeconds = c.length;
    request.mode = c.mode;
    const CopyCutResult result =
        CutByCopy(request, [](double) {}, [&] { return c.cancel; });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.cancelled, c.cancel);
    EXPECT_NE(result.error.find(c.inError), std::string::npos) << result.error;
    EXPECT_FALSE(std::filesystem::exists(request.output));
  }
}

// Files where a search by time does not find the start: an FLV whose sound starts before its
// first picture (the MP3 encoder's delay) and whose demuxer cannot seek before a stream's
// first entry, and a transport stream whose clock wraps round inside it (as a camera's may).
// Key-frame clips from the very start still tile the whole video, picture for picture.
TEST(CopyCutTest, KeyFrameClipsTileFilesThatCannotSeekToTheirStartByTime) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and ffprobe are needed (Debian package ffmpeg)";
  const SourceSpec kFiles[] = {
      {"sound first.flv", {"-c:v", "flv1", "-g", "50", "-c:a", "libmp3lame", "-ar", "44100"}, false,
       true},
      {"clock wraps.ts",
       {"-c:v", "libx264", "-bf", "2", "-g", "25", "-c:a", "aac", "-output_ts_offset", "95441"},
       true, true},
  };
  for (const SourceSpec& spec : kFiles) {
    SCOPED_TRACE(spec.name);
    TempFolder folder;
    const std::string source = folder.File(spec.name);
    ASSERT_TRUE(MakeSource(spec, source));
    const std::vector<std::string> sourceSums = FrameSums(source);
    std::vector<std::string> clipSums;
    const double third = kSeconds / 3;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE("clip " + std::to_string(k));
      CopyCutRequest request;
      request.input = source;
      request.output = folder.File("clip" + std::to_string(k) + Extension(spec.name));
      request.startSeconds = k * third;
      request.lengthSeconds = third;
      request.mode = CopyCut::kKeyFrame;
      const CopyCutResult result = CutByCopy(request, [](double) {}, [] { return false; });
      ASSERT_TRUE(result.ok) << result.error;
      const std::vector<std::string> sums = FrameSums(request.output);
      clipSums.insert(clipSums.end(), sums.begin(), sums.end());
    }
    EXPECT_EQ(clipSums, sourceSums);
  }
}

// ffprobe's chapters of a file: start and end in seconds.
std::vector<std::pair<double, double>> Chapters(const std::string& path) {
  const auto run = RunCapture({"ffprobe", "-v", "error", "-show_entries",
                               "chapter=start_time,end_time", "-of", "csv=p=0", path});
  std::vector<std::pair<double, double>> chapters;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    chapters.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
  }
  return chapters;
}

// Chapters every 2 s in a Matroska file whose sound starts before its picture (the AAC
// priming): a clip cut at a chapter's start holds that one chapter, from its start to its
// end, and nothing of the next one, whichever way it is cut.
TEST(CopyCutTest, ChaptersAreCutToTheClipWithNothingOfTheNext) {
  if (!HaveTools()) GTEST_SKIP() << "ffmpeg and ffprobe are needed (Debian package ffmpeg)";
  TempFolder folder;
  const SourceSpec spec{"plain.mkv",
                        {"-c:v", "libx264", "-bf", "2", "-g", "50", "-sc_threshold", "0",
                         "-c:a", "aac"},
                        true, true};
  const std::string plain = folder.File(spec.name);
  ASSERT_TRUE(MakeSource(spec, plain));
  const std::string marks = folder.Write(
      "chapters.txt", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\n"
                      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\n"
                      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\n");
  const std::string source = folder.File("chapters.mkv");
  ASSERT_EQ(RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", plain, "-i", marks,
                        "-map", "0", "-map_chapters", "1", "-c", "copy", source})
                .exitStatus,
            0);
  for (const CopyCut mode : {CopyCut::kKeyFrame, CopyCut::kExact}) {
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(std::string(mode == CopyCut::kExact ? "exact" : "key-frame") + " clip " +
                   std::to_string(k));
      CopyCutRequest request;
      request.input = source;
      request.output = folder.File("clip" + std::to_string(k) +
                                   (mode == CopyCut::kExact ? " exact.mkv" : " keyframe.mkv"));
      request.startSeconds = 2.0 * k;
      request.lengthSeconds = 2.0;
      request.mode = mode;
      const CopyCutResult result = CutByCopy(request, [](double) {}, [] { return false; });
      ASSERT_TRUE(result.ok) << result.error;
      const auto chapters = Chapters(request.output);
      ASSERT_EQ(chapters.size(), 1u);
      EXPECT_NEAR(chapters[0].first, 0.0, 1e-3);
      EXPECT_NEAR(chapters[0].second, result.durationSeconds, 1e-3);
    }
  }
}

}  // namespace
}  // namespace quillet
