// SPDX-License-Identifier: GPL-3.0-or-later
// Size-limited clips: a fake encoder drives the attempts and outcomes; one real run per
// container shows the size window and the coverage of the range with ffmpeg.
#include "size_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "temp_folder.h"

// Defined in container_filler_test.cpp.
namespace quillet::tools::media_check {
// Checks RunSizeLimited, which gets its encoder and its duration reader as callbacks. In the table
// test FakeEncoder plays both parts: Encode logs each call, writes a small box file and notes its
// duration, which Probe hands back, so attempts, stops and outcomes can be compared exactly. The
// second test plugs in ffmpeg and ffprobe and chains clips, starting each where the measured
// duration of the one before ended. Both callback pairs report an unreadable file as a negative
// duration.
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};
// These declarations repeat ones defined in another test source. The two must stay alike, struct
// members included: a differing layout can still link and then misread the results.
ProgramRun RunProgram(const std::vector<std::string>& argv);
bool HaveFfmpeg();
struct MediaReport {
  std::vector<std::string> durations;
  std::string errors;
};
MediaReport ReadAll(const std::vector<std::string>& files);
}  // namespace quillet::tools::media_check

namespace quillet::tools {
namespace {

using quillet::testing::TempFolder;
namespace fs = std::filesystem;

// Writes a box-structured file (ftyp, mdat, then a trailing moov standing for an index) of
// 25 frames a second, ending it at the first frame that reaches the stop, as ffmpeg -fs does.
struct FakeEncoder {
  // 24 bytes are the ftyp box, an 8-byte head and 16 zeros; the other 8 are the head of mdat.
  // Frame data starts at byte 32.
  static constexpr std::uint64_t kHeader = 24 + 8;  // ftyp box and mdat header

  // At 25 frames a second this makes 10000 bytes for each second of video.
  std::uint64_t bytesPerFrame = 400;
  // Written after the stop has taken effect, so it can push a file past the limit. At least 8, the
  // size of the moov head.
  std::uint64_t trailerBytes = 2000;
  double inputSeconds = 1000.0;
  // The trailer makes up the difference, so the value must exceed header and frame data by at
  // least 8 bytes or the unsigned subtraction wraps.
  std::uint64_t fixedSize = 0;  // when set, every file has this size whatever the stop
  // Calls are counted from 1, so the default 0 never matches.
  int cancelOnCall = 0;
  int failOnCall = 0;
  bool unreadable = false;

  struct Call {
    double start;
    double length;
    std::uint64_t stop;
  };
  // One entry for each encode, in order; the test reads the number of attempts and their stops
  // from it.
  std::vector<Call> calls;
  std::map<std::string, double> durations;

  // Follows the contract of the real encoder callback: a stop of 0 means no size limit, and a
  // second call for the same path overwrites both the file and its noted duration.
  EncodedPiece Encode(double start, double length, std::uint64_t stop, const std::string& out) {
    calls.push_back({start, length, stop});
    const int call = static_cast<int>(calls.size());
    // The input may end before the length asked for: with inputSeconds 14 and start 10, a length
    // of 100 gives 4 s, or 100 frames. The max keeps a start past the end at 0 frames.
    std::uint64_t frames = static_cast<std::uint64_t>(
        std::lround(std::max(0.0, std::min(length, inputSeconds - start)) * 25));
    if (stop > 0) {
      // Rounds up, since the frame that reaches the stop is still written: a stop of 1000 leaves
      // 968 bytes, which take 3 frames and end at 1232. A stop within the header gives no frame
      // and keeps the subtraction from wrapping.
      frames = stop <= kHeader ? 0
                               : std::min(frames, (stop - kHeader + bytesPerFrame - 1) / bytesPerFrame);
    }
    const std::uint64_t data = frames * bytesPerFrame;
    const std::uint64_t trailer = fixedSize ? fixedSize - kHeader - data : trailerBytes;

    std::ofstream file(out, std::ios::binary);
    file << Box(24, "ftyp") << std::string(16, '\0') << Box(8 + data, "mdat");
    // Returns before a duration is noted, so on a first call Probe finds nothing for the path.
    if (call == cancelOnCall || call == failOnCall) {
      EncodedPiece piece;  // stopped part-way: a partial file is left behind
      piece.cancelled = call == cancelOnCall;
      piece.error = "fake encoder broke";
      return piece;
    }
    file << std::string(data, '\0') << Box(trailer, "moov") << std::string(trailer - 8, '\0');
    // Taken from the frames written, not from the length asked for, as a reader of the real file
    // would find it.
    durations[out] = static_cast<double>(frames) / 25;
    EncodedPiece piece;
    piece.ok = true;
    return piece;
  }

  // Gives -1 when the file is marked unreadable, was not finished by Encode or is gone from disk.
  double Probe(const std::string& path) const {
    const auto found = durations.find(path);
    return unreadable || found == durations.end() || !fs::exists(path) ? -1.0 : found->second;
  }

  // Builds a box head: the size in four big-endian bytes, then the type. The size counts these 8
  // bytes too, so 24 gives 00 00 00 18 and leaves 16 for the body.
  static std::string Box(std::uint64_t size, const char* type) {
    std::string head;
    for (int i = 3; i >= 0; --i) head.push_back(static_cast<char>(size >> (8 * i)));
    return head + type;
  }
};

// Padded means grown to exactly the limit, kept means left short on success, removed means no file
// remains.
enum class Outcome { kPadded, kKept, kRemoved };

TEST(SizeRunTest, AttemptsAndOutcomes) {
  const std::uint64_t kLimit = 300000;
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing; they can still
    // name kLimit because it is a compile-time constant.
    void (*setUp)(FakeEncoder&);
    double range;
    std::uint64_t limit;
    const char* muxer;
    // 0 for a clip that was made, 1 for a failure, 2 for a cancel.
    int resultCode;
    int encodes;
    Outcome outcome;
    const char* message;  // part of the error, or of the note for a kept clip
    std::uint64_t heldBack = 0;  // what the request says the encoder writes after its stop
  } cases[] = {
      {"fits the first time", [](FakeEncoder&) {}, 100, kLimit, "mp4", 0, 1, Outcome::kPadded, ""},
      {"index past the limit, then under a lower stop",
       [](FakeEncoder& f) { f.trailerBytes = 100000; }, 100, kLimit, "mp4", 0, 2,
       Outcome::kPadded, ""},
      // Told what the encoder holds back, the first stop leaves room for it.
      {"index past the limit, room left for it from the start",
       [](FakeEncoder& f) { f.trailerBytes = 100000; }, 100, kLimit, "mp4", 0, 1,
       Outcome::kPadded, "", 100000},
      {"rest of the range fits under the stop", [](FakeEncoder&) {}, 5, kLimit, "mp4", 0, 1,
       Outcome::kKept, ""},
      {"index takes the whole rest past the stop, under the limit",
       [](FakeEncoder& f) { f.trailerBytes = 150000; }, 10, kLimit, "mp4", 0, 1, Outcome::kKept,
       ""},
      {"input ends before the range does", [](FakeEncoder& f) { f.inputSeconds = 14; }, 100,
       kLimit, "mp4", 0, 1, Outcome::kKept, ""},
      {"container without a filler keeps the clip short", [](FakeEncoder&) {}, 100, kLimit, "rm",
       0, 1, Outcome::kKept, "RealMedia"},
      {"cancelled", [](FakeEncoder& f) { f.cancelOnCall = 1; }, 100, kLimit, "mp4", 2, 1,
       Outcome::kRemoved, ""},
      {"cancelled while encoding again",
       [](FakeEncoder& f) {
         // The large index pushes the first file over the limit; without it there would be no
         // second encode for the cancel to hit.
         f.trailerBytes = 100000;
         f.cancelOnCall = 2;
       },
       100, kLimit, "mp4", 2, 2, Outcome::kRemoved, ""},
      {"encoder fails", [](FakeEncoder& f) { f.failOnCall = 1; }, 100, kLimit, "mp4", 1, 1,
       Outcome::kRemoved, "fake encoder broke"},
      {"clip cannot be read", [](FakeEncoder& f) { f.unreadable = true; }, 100, kLimit, "mp4", 1,
       1, Outcome::kRemoved, "cannot be read"},
      {"limit holds no frame", [](FakeEncoder& f) { f.trailerBytes = 8; }, 100, 60, "mp4", 1, 1,
       Outcome::kRemoved, "holds none"},
      {"limit smaller than the container's own overhead", [](FakeEncoder&) {}, 100, 1000, "mp4",
       1, 1, Outcome::kRemoved, "too small"},
      {"nothing of the range left", [](FakeEncoder&) {}, 0, kLimit, "mp4", 1, 0,
       Outcome::kRemoved, "no part of the range"},
      {"every file over the limit whatever the stop",
       [](FakeEncoder& f) { f.fixedSize = kLimit + 10; }, 100, kLimit, "mp4", 1, 4,
       Outcome::kRemoved, "after 4 encodes"},
  };

  // Folder and encoder are new for each case, so the call count starts at 0 and no file is left
  // from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    FakeEncoder fake;
    c.setUp(fake);
    SizeRunRequest request;
    request.start = 10.0;
    request.rangeRemaining = c.range;
    request.limitBytes = c.limit;
    request.output = temp.File("clip0.mp4");
    request.muxer = c.muxer;
    request.heldBackBytes = c.heldBack;

    const SizeRunResult result = RunSizeLimited(
        request,
        [&](double start, double length, std::uint64_t stop, const std::string& out) {
          return fake.Encode(start, length, stop, out);
        },
        [&](const std::string& path) { return fake.Probe(path); });

    EXPECT_EQ(result.resultCode, c.resultCode) << result.error;
    // An exact count: an extra encode fails the case even when the outcome is right.
    ASSERT_EQ(fake.calls.size(), static_cast<std::size_t>(c.encodes));
    for (std::size_t i = 0; i < fake.calls.size(); ++i) {
      // A further attempt encodes the same piece from its start again, with the same length; the
      // stop alone changes, and it must go down each time.
      EXPECT_EQ(fake.calls[i].start, request.start);
      EXPECT_EQ(fake.calls[i].length, c.range);
      EXPECT_LT(fake.calls[i].stop, c.limit);
      if (i > 0) {
        EXPECT_LT(fake.calls[i].stop, fake.calls[i - 1].stop);
      }
    }
    // A clip kept short is a success, so its reason stands in the note and not in the error.
    const std::string text = c.outcome == Outcome::kKept ? result.note : result.error;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;

    const bool exists = fs::exists(request.output);
    switch (c.outcome) {
      case Outcome::kRemoved:
        EXPECT_FALSE(exists);
        break;
      case Outcome::kPadded:
        ASSERT_TRUE(exists);
        EXPECT_EQ(fs::file_size(request.output), c.limit);
        EXPECT_EQ(result.durationSeconds, fake.durations[request.output]);
        // The stop cut the encode, so the duration must be less than the range asked for; a caller
        // needs the true value to place the next clip.
        EXPECT_LT(result.durationSeconds, c.range);
        break;
      case Outcome::kKept:
        ASSERT_TRUE(exists);
        // More than 1024 bytes short, the same margin by which the loop of the real test tells a
        // short clip from a full one.
        EXPECT_LT(fs::file_size(request.output), c.limit - 1024);
        EXPECT_EQ(result.durationSeconds, fake.durations[request.output]);
        break;
    }
  }
}

// --- real encodes ---

double ProbeWithFfprobe(const std::string& path) {
  const auto run = media_check::RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                            "format=duration", "-of", "default=nw=1:nk=1", path});
  if (run.exitCode != 0 || run.out.empty()) return -1.0;
  char* end = nullptr;
  const double seconds = std::strtod(run.out.c_str(), &end);
  // If strtod converted nothing, as with the "N/A" ffprobe prints for an unknown duration, end has
  // not moved and -1 is returned. A real 0 stays distinct from that.
  return end == run.out.c_str() ? -1.0 : seconds;
}

EncodeFunction FfmpegEncoder(const std::string& source, const std::string& muxer,
                             const std::vector<std::string>& codecs) {
  // Captures by copy because the function is called after the arguments of FfmpegEncoder are gone.
  // In ffmpeg the place of an option matters: -ss before -i seeks in the source, while -t, the
  // codecs and -fs before the output path apply to the clip.
  return [=](double start, double length, std::uint64_t stop, const std::string& out) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y",  "-v",  "error",
                                     "-ss",    std::to_string(start), "-i", source};
    // Zero means unlimited for both length and stop, so the option is left out instead of passing
    // a 0.
    if (length > 0) argv.insert(argv.end(), {"-t", std::to_string(length)});
    argv.insert(argv.end(), codecs.begin(), codecs.end());
    if (stop > 0) argv.insert(argv.end(), {"-fs", std::to_string(stop)});
    argv.insert(argv.end(), {"-f", muxer, out});
    const auto run = media_check::RunProgram(argv);
    EncodedPiece piece;
    piece.ok = run.exitCode == 0;
    piece.error = run.err;
    return piece;
  };
}

// Cuts a range the way the job does: the next clip starts where the last one ended, and the
// job stops after a short clip or once less than 2 s of the range is left.
TEST(SizeRunTest, RealClipsFillTheWindowAndCoverTheRange) {
  if (!media_check::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempFolder temp;
  // One second less than the source lasts, so the range and not the end of the input decides when
  // the clips stop.
  const double kRange = 8.0;
  // 204800 bytes. The codecs below ask for 364 kbit/s, about 45500 bytes a second, so a full clip
  // lasts around 4.5 s and 8 s need more than one.
  const std::uint64_t kLimit = 200 * 1024;
  const std::string source = temp.File("source.mkv");
  const auto made = media_check::RunProgram(
      {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
       "testsrc2=size=320x240:rate=25:duration=9", "-f", "lavfi", "-i",
       "sine=duration=9:sample_rate=44100", "-c:v", "libx264", "-preset", "ultrafast", "-crf",
       "18", "-c:a", "pcm_s16le", source});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  const struct {
    const char* muxer;
    const char* extension;
    std::vector<std::string> codecs;
  } containers[] = {
      {"mp4", ".mp4",
       {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "300k", "-c:a", "aac", "-b:a", "64k"}},
      {"mpeg", ".mpg", {"-c:v", "mpeg1video", "-b:v", "300k", "-c:a", "mp2", "-b:a", "64k"}},
  };
  for (const auto& container : containers) {
    SCOPED_TRACE(container.muxer);
    const EncodeFunction encode = FfmpegEncoder(source, container.muxer, container.codecs);
    std::vector<std::string> clips;
    std::vector<std::uint64_t> sizes;
    double position = 0.0;
    // The cap ends the test even if a faulty duration keeps the position from moving on.
    for (int i = 0; i < 10; ++i) {
      SizeRunRequest request;
      request.start = position;
      request.rangeRemaining = kRange - position;
      request.limitBytes = kLimit;
      request.output = temp.File(container.muxer + std::string("_clip") + std::to_string(i) +
                                 container.extension);
      request.muxer = container.muxer;
      const SizeRunResult result = RunSizeLimited(request, encode, ProbeWithFfprobe);
      ASSERT_EQ(result.resultCode, 0) << result.error;
      // A container without a filler would explain its short clip in the note; these two must not
      // need that.
      EXPECT_EQ(result.note, "");
      clips.push_back(request.output);
      sizes.push_back(fs::file_size(request.output));
      // Moves on by the measured duration, since a clip ends where the size limit cut it and not
      // at a planned time.
      position += result.durationSeconds;
      // Short means under 203776 bytes; the other test ends the loop from 6.0 s on.
      if (sizes.back() < kLimit - 1024 || kRange - 2.0 <= position) break;
    }
    ASSERT_GE(clips.size(), 2u) << "the range should take more than one clip";
    // The last clip is left out: it may be short because the range ended.
    for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
      EXPECT_GE(sizes[i], kLimit - 1024) << clips[i];
      EXPECT_LE(sizes[i], kLimit) << clips[i];
    }
    EXPECT_LE(sizes.back(), kLimit);
    // The job ended because the range was used up, not because a clip came out short.
    EXPECT_GE(position, kRange - 2.0);
    // The extra 0.2 s allows for file durations a little longer than the part of the range they
    // hold.
    EXPECT_LE(position, kRange + 0.2);
    EXPECT_EQ(media_check::ReadAll(clips).errors, "");
  }
}

}  // namespace
}  // namespace quillet::tools
