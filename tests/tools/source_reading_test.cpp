// SPDX-License-Identifier: GPL-3.0-or-later
// The source read in this process instead of by ffprobe and a first ffmpeg run: the facts, the
// listings and the first picture of a clip must be the very ones those programs give, or the clip's
// boundaries and streams would differ from the ones the cutting tests check.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "media/media_probe.h"
#include "facts_text.h"
#include "first_picture.h"
#include "numbered_media.h"
#include "pipe_run.h"
#include "source_probes.h"
#include "temp_folder.h"
#include "unclean_sources.h"

namespace quillet {
namespace {

using testing::NumberedSource;
using testing::TempFolder;

bool HaveFfmpeg() {
  static const bool have = testing::RunPiped({"ffmpeg", "-version"}).exitStatus == 0;
  return have;
}

std::string Seconds(double s) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

// What ffmpeg's own look at the first picture answers: its time in microseconds and the
// time base as its input listing states it.
struct FfmpegLook {
  bool found = false;
  double time = 0.0;
  std::string tbn;
};

FfmpegLook LookWithFfmpeg(const std::string& path, double from, double seek) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostdin", "-nostats",
                                   "-loglevel", "info", "-copyts", "-start_at_zero",
                                   "-threads", "1"};
  if (seek > 0.0) argv.insert(argv.end(), {"-ss", Seconds(seek)});
  argv.insert(argv.end(), {"-i", path, "-map", "0:v:0?", "-map", "0:a?", "-c:a", "copy",
                           "-frames:v", "1", "-shortest", "-vf",
                           "select='gte(t," + Seconds(from) + ")',settb=AVTB,showinfo", "-f",
                           "null", "-"});
  const testing::PipeRun run = testing::RunPiped(argv);
  FfmpegLook look;
  std::size_t at = 0;
  while (at < run.err.size()) {
    std::size_t end = run.err.find('\n', at);
    if (end == std::string::npos) end = run.err.size();
    const std::string line = run.err.substr(at, end - at);
    at = end + 1;
    const std::size_t tbn = line.find(" tbn");
    if (look.tbn.empty() && line.find("Video:") != std::string::npos && tbn != std::string::npos) {
      look.tbn = line.substr(line.rfind(' ', tbn - 1) + 1, tbn - line.rfind(' ', tbn - 1) - 1);
    }
    const std::size_t pts = line.find(" pts:");
    if (!look.found && line.find("Parsed_showinfo") != std::string::npos &&
        pts != std::string::npos) {
      std::size_t digits = pts + 5;
      while (digits < line.size() && line[digits] == ' ') ++digits;
      long long value = 0;
      const auto [stop, ec] = std::from_chars(line.data() + digits, line.data() + line.size(), value);
      if (ec == std::errc()) {
        look.found = true;
        look.time = value / 1e6;
      }
    }
  }
  return look;
}

double TicksOf(const std::string& tbn) {
  if (!tbn.empty() && tbn.back() == 'k') return std::stod(tbn.substr(0, tbn.size() - 1)) * 1000;
  return tbn.empty() ? 0.0 : std::stod(tbn);
}

std::string Listed(const std::vector<tools::SourcePacket>& packets) {
  std::string text;
  for (const tools::SourcePacket& p : packets) {
    text += Seconds(p.pts) + " " + Seconds(p.dts) + (p.key ? " K\n" : "\n");
  }
  return text;
}

std::string Listed(const std::vector<tools::StreamPacket>& packets) {
  std::string text;
  for (const tools::StreamPacket& p : packets) {
    text += Seconds(p.time) + " " + std::to_string(p.bytes) + (p.video ? " V" : " -") +
            (p.key ? "K\n" : "\n");
  }
  return text;
}

// The stretches of packets the tool reads around a cut (where a seek in an unindexed MPEG
// must land, how much a clip of N MB holds) must be the ones ffprobe lists, read here.
void ExpectPacketsAsFfprobeListsThem(const std::string& path) {
  const tools::Watch watch;
  std::ostringstream log;
  const std::pair<double, double> stretches[] = {{0.0, 0.0}, {0.37, 1.2}, {1.0, 2.0}, {1.9999, 4.0}};
  for (const auto& [from, to] : stretches) {
    SCOPED_TRACE("from " + Seconds(from) + " to " + Seconds(to));
    const auto here = tools::ReadVideoPackets(path, from, to, watch, log);
    const auto byFfprobe = tools::VideoPacketsByFfprobe(path, from, to, watch, log);
    ASSERT_TRUE(here && byFfprobe);
    EXPECT_FALSE(here->packets.empty());
    EXPECT_EQ(here->hasOrigin, byFfprobe->hasOrigin);
    EXPECT_EQ(Listed(here->packets), Listed(byFfprobe->packets));
    const auto streamsHere = tools::ReadStreamPackets(path, from, to - from + 0.5, watch, log);
    const auto streamsByFfprobe =
        tools::StreamPacketsByFfprobe(path, from, to - from + 0.5, watch, log);
    ASSERT_TRUE(streamsHere && streamsByFfprobe);
    EXPECT_EQ(Listed(*streamsHere), Listed(*streamsByFfprobe));
  }
  EXPECT_EQ(log.str(), "");  // nothing was left to ffprobe
}

class SourceReading : public ::testing::TestWithParam<NumberedSource> {};

TEST_P(SourceReading, FactsAndFirstPicturesAreTheOnesFfprobeAndFfmpegGive) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  NumberedSource source = GetParam();
  if (!testing::CanEncode(source)) GTEST_SKIP() << "this ffmpeg cannot encode " << source.name;
  source.seconds = 3.0;
  TempFolder folder;
  const std::string path = folder.File(source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeNumberedSource(source, path, error)) << error;

  testing::ExpectTheReadingFfprobeGives(path);
  ExpectPacketsAsFfprobeListsThem(path);

  // Starts on a frame, between frames, on and near key frames; the seek at the start or
  // earlier (a retry from an earlier key frame).
  struct Look {
    double from, seek;
  };
  const Look looks[] = {{0.0, 0.0}, {0.5, 0.0},   {0.37, 0.37}, {1.2339, 1.2339},
                        {1.9999, 1.9999}, {2.5, 2.5}, {1.2, 0.8}};
  int answered = 0;
  for (const Look& look : looks) {
    SCOPED_TRACE("from " + Seconds(look.from) + " seek " + Seconds(look.seek));
    const tools::FirstPicture found =
        tools::FindFirstPictureHere(path, look.from, look.seek, 0.2, [] { return false; });
    if (!found.answered) continue;  // left to ffmpeg, which judges the hard cases
    ++answered;
    const FfmpegLook ffmpeg = LookWithFfmpeg(path, look.from, look.seek);
    ASSERT_TRUE(ffmpeg.found);
    ASSERT_TRUE(found.time.has_value());
    EXPECT_NEAR(*found.time, ffmpeg.time, 1e-6);
    EXPECT_DOUBLE_EQ(found.tickRate, TicksOf(ffmpeg.tbn)) << ffmpeg.tbn;
    // The same picture by the packets' times alone, where a clip's end looks for the next one
    // (not answered where packets carry no decoding time, as in Matroska).
    if (look.seek == look.from) {
      const auto byPackets =
          tools::FirstPictureTimeAtOrAfter(path, look.from, [] { return false; });
      if (source.name == "h264 long gop.mp4") {
        EXPECT_TRUE(byPackets.has_value());
      }
      if (byPackets) {
        EXPECT_NEAR(*byPackets, ffmpeg.time, 1e-6);
      }
    }
  }
  // Indexed containers with clean H.264 are the everyday case: answered here, not by ffmpeg.
  if (source.name == "h264 long gop.mp4") {
    EXPECT_EQ(answered, static_cast<int>(std::size(looks)));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceReading, ::testing::ValuesIn(testing::StandardSources()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Phone and camera files: key flags on pictures that do not decode alone, recovery points,
// edit lists hiding pictures, packed B-frames.
class UncleanSourceReading : public ::testing::TestWithParam<testing::UncleanSource> {};

TEST_P(UncleanSourceReading, ListsAreTheOnesFfprobeGives) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  const testing::UncleanSource& source = GetParam();
  if (!testing::CanEncode(source.source)) GTEST_SKIP() << "this ffmpeg cannot encode it";
  TempFolder folder;
  const std::string path = folder.File(source.source.name);
  std::string error;
  ASSERT_TRUE(testing::MakeUncleanSource(source, path, folder.path(), error)) << error;
  testing::ExpectTheReadingFfprobeGives(path);
  ExpectPacketsAsFfprobeListsThem(path);
}

INSTANTIATE_TEST_SUITE_P(Sources, UncleanSourceReading, ::testing::ValuesIn(testing::UncleanSources()),
                         [](const auto& info) {
                           std::string name = info.param.source.name;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace quillet
