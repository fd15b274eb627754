// SPDX-License-Identifier: GPL-3.0-or-later
// Lossless clips of a given size: which key frame a clip ends on, driven by a fake cut whose
// container adds what each case says, and the reading of ffprobe's packet lines.
#include "copy_size_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quillet::tools {
namespace {

constexpr double kFrame = 0.04;  // 25 pictures a second
constexpr std::uint64_t kPictureBytes = 10000;
constexpr std::uint64_t kSoundBytes = 100;  // one packet each 0.02 s

// 20 s: a key frame every second, so every group of pictures with its sound carries 255,000
// bytes.
std::vector<StreamPacket> Source() {
  std::vector<StreamPacket> packets;
  for (int i = 0; i < 500; ++i) packets.push_back({true, i % 25 == 0, i * kFrame, kPictureBytes});
  for (int i = 0; i < 1000; ++i) packets.push_back({false, false, i * 0.02 + 0.01, kSoundBytes});
  return packets;
}

// Cuts the way the frame-level cut does on Source(): from the first key frame at or after the
// start to the last at or before the asked end (the first at or after the range's end for the
// last clip), writing the packets plus `header` and `perPacket` bytes for each.
struct FakeCut {
  double start = 0.0;
  double rangeEnd = 20.0;
  std::uint64_t header = 0;
  std::uint64_t perPacket = 0;
  bool unreadable = false;
  bool cancelOnFirst = false;
  std::vector<double> ends;  // of every cut made
  int kept = 0;
  double keptEnd = -1.0;

  FitTrial Cut(double length, bool toEnd) {
    FitTrial trial;
    if (unreadable) {
      trial.error = "cannot read the streams";
      return trial;
    }
    if (cancelOnFirst) {
      trial.cancelled = true;
      trial.error = "cancelled";
      return trial;
    }
    const double first = std::ceil(start - 1e-6);
    const double end = toEnd ? std::min(20.0, std::ceil(rangeEnd - 1e-6))
                             : std::floor(start + length + 1e-6);
    if (end <= first) {
      trial.noKeyFrameInRange = true;
      trial.error = "a single group of pictures from the clip's start is longer than the clip may be";
      return trial;
    }
    std::uint64_t bytes = header;
    for (const StreamPacket& p : Source()) {
      if (p.time >= first - 1e-9 && p.time < end - 1e-9) bytes += p.bytes + perPacket;
    }
    ends.push_back(end);
    trial.ok = true;
    trial.endSeconds = end;
    trial.bytes = bytes;
    return trial;
  }
};

SizeFitOutcome Fit(FakeCut& fake, double start, double remaining, std::uint64_t limit,
                   const std::string& muxer) {
  fake.start = start;
  fake.rangeEnd = start + remaining;
  SizeFitRequest request;
  request.start = start;
  request.remaining = remaining;
  request.limitBytes = limit;
  request.muxer = muxer;
  request.packetsReachEnd = true;
  double lastEnd = -1.0;
  return FitCopyToSize(
      request, Source(),
      [&](double length, bool toEnd) {
        const FitTrial trial = fake.Cut(length, toEnd);
        lastEnd = trial.endSeconds;
        return trial;
      },
      [&](std::string&) {
        ++fake.kept;
        fake.keptEnd = lastEnd;
        return true;
      });
}

TEST(CopySizeFitTest, ClipsEndOnTheLastKeyFrameThatFitsOrRunToTheRangesEnd) {
  constexpr std::uint64_t kMiB = 1048576;
  const struct {
    const char* name;
    double start, remaining;
    std::uint64_t limit, header, perPacket;
    const char* muxer;
    double end;
    bool reachedEnd;
    int maxCuts;
  } cases[] = {
      // Four groups (1,020,000 bytes) and what Matroska adds fit; five do not.
      {"guess right", 0.0, 20.0, kMiB, 3000, 10, "matroska", 4.0, false, 1},
      {"container adds more than guessed: a key frame back", 0.0, 20.0, kMiB, 60000, 10,
       "matroska", 3.0, false, 3},
      {"container adds less than guessed: a key frame on", 0.0, 20.0, 1020000, 0, 0, "nut", 4.0,
       false, 3},
      {"a start between key frames begins on the next", 0.5, 19.5, kMiB, 3000, 10, "matroska",
       5.0, false, 1},
      {"the last clip runs to the range's end", 16.0, 4.0, kMiB, 3000, 10, "matroska", 20.0,
       true, 1},
      {"a range's end between key frames: to the next key frame", 16.0, 3.5, kMiB, 3000, 10,
       "matroska", 20.0, true, 1},
      // Guessed to hold the rest, but over the limit once written: it ends a key frame
      // earlier and the rest is left for another clip.
      {"a last clip over the limit leaves the rest", 16.0, 4.0, kMiB, 60000, 10, "matroska",
       19.0, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCut fake;
    fake.header = c.header;
    fake.perPacket = c.perPacket;
    const SizeFitOutcome out = Fit(fake, c.start, c.remaining, c.limit, c.muxer);
    ASSERT_EQ(out.kind, SizeFitOutcome::kDone) << out.error;
    EXPECT_DOUBLE_EQ(out.endSeconds, c.end);
    EXPECT_EQ(out.reachedEnd, c.reachedEnd);
    EXPECT_DOUBLE_EQ(fake.keptEnd, c.end);
    EXPECT_LE(out.cuts, c.maxCuts);
    EXPECT_EQ(out.cuts, static_cast<int>(fake.ends.size()));
  }
}

TEST(CopySizeFitTest, SaysWhyNoClipCanBeCut) {
  {
    SCOPED_TRACE("one group larger than the limit");
    FakeCut fake;
    const SizeFitOutcome out = Fit(fake, 0.0, 20.0, 200000, "matroska");
    EXPECT_EQ(out.kind, SizeFitOutcome::kFailed);
    EXPECT_NE(out.error.find("holds more than 200000 bytes"), std::string::npos) << out.error;
    EXPECT_EQ(fake.kept, 0);
  }
  {
    SCOPED_TRACE("a container the cut cannot read");
    FakeCut fake;
    fake.unreadable = true;
    const SizeFitOutcome out = Fit(fake, 0.0, 20.0, 1048576, "matroska");
    EXPECT_EQ(out.kind, SizeFitOutcome::kUnreadable);
    EXPECT_EQ(out.cuts, 1);
    EXPECT_EQ(fake.kept, 0);
  }
  {
    SCOPED_TRACE("cancelled");
    FakeCut fake;
    fake.cancelOnFirst = true;
    const SizeFitOutcome out = Fit(fake, 0.0, 20.0, 1048576, "matroska");
    EXPECT_EQ(out.kind, SizeFitOutcome::kCancelled);
    EXPECT_EQ(fake.kept, 0);
  }
}

TEST(CopySizeFitTest, ReadsEveryStreamsPacketsAgainstTheFilesStart) {
  const std::vector<std::string> lines = {
      "packet|stream_index=1|pts_time=1.500000|dts_time=1.420000|duration_time=0.040000|size=900|flags=K__",
      "packet|stream_index=1|pts_time=1.580000|dts_time=1.460000|duration_time=0.040000|size=300|flags=___",
      "packet|stream_index=0|pts_time=1.400000|dts_time=1.400000|duration_time=0.020000|size=200|flags=K__",
      "packet|stream_index=2|pts_time=N/A|dts_time=1.500000|duration_time=N/A|size=50|flags=K__",
      "packet|stream_index=0|pts_time=N/A|dts_time=N/A|duration_time=N/A|size=10|flags=K__",
      "stream|index=0|codec_type=audio|attached_pic=0",
      "stream|index=3|codec_type=video|attached_pic=1",
      "stream|index=1|codec_type=video|attached_pic=0",
      "stream|index=2|codec_type=subtitle|attached_pic=0",
      "format|start_time=1.400000",
  };
  const std::vector<StreamPacket> packets = ParseStreamPacketLines(lines);
  ASSERT_EQ(packets.size(), 4u);  // the packet without a time is left out
  EXPECT_TRUE(packets[0].video);
  EXPECT_TRUE(packets[0].key);
  EXPECT_NEAR(packets[0].time, 0.1, 1e-9);
  EXPECT_EQ(packets[0].bytes, 900u);
  EXPECT_FALSE(packets[1].key);
  // Sound goes where its middle is; its key flags mean nothing to the cut.
  EXPECT_FALSE(packets[2].video);
  EXPECT_FALSE(packets[2].key);
  EXPECT_NEAR(packets[2].time, 0.01, 1e-9);
  EXPECT_NEAR(packets[3].time, 0.1, 1e-9);
}

}  // namespace
}  // namespace quillet::tools
