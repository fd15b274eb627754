// SPDX-License-Identifier: GPL-3.0-or-later
// Pads real files made by ffmpeg and checks that each comes out at the exact size and still
// plays through; damaged files and containers without a filler are left alone.
#include "container_filler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

// Shared with size_run_test.cpp.
namespace quillet::tools::media_check {

// An exitCode of -1 means the program never started, since only a finished child overwrites it.
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Collects the output line by line and puts back the newline after each one, so that ReadAll can
// split err on it. The loop body is empty because the callback does the work. If the start fails,
// the caller gets exitCode -1 and whatever Start put in err.
ProgramRun RunProgram(const std::vector<std::string>& argv) {
  ProgramRun run;
  ChildProcess child;
  if (!child.Start(argv, {}, run.err)) return run;
  while (child.Poll(200, [&](ChildProcess::Stream stream, std::string_view line) {
    (stream == ChildProcess::kStdout ? run.out : run.err).append(line).append("\n");
  })) {
  }
  run.exitCode = child.Wait();
  return run;
}

// The result is kept in a static, so the two programs are started at most once per test process. A
// program that is missing counts the same as one that fails.
bool HaveFfmpeg() {
  static const bool have = RunProgram({"ffmpeg", "-version"}).exitCode == 0 &&
                           RunProgram({"ffprobe", "-version"}).exitCode == 0;
  return have;
}

// One ffmpeg run decodes every file to its end (starting ffmpeg is the slow part): the
// duration its banner shows for each file, and every message at error level or worse.
struct MediaReport {
  std::vector<std::string> durations;
  std::string errors;
};

// Results are matched to files by position: the n-th -i is ffmpeg's input n, and durations[n]
// belongs to files[n]. A file whose duration was not printed keeps an empty string.
MediaReport ReadAll(const std::vector<std::string>& files) {
  // "level+" puts a tag such as [info] or [error] before each message, and the parsing below
  // relies on those tags. The info level is needed because the durations are printed there.
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "level+info"};
  for (const auto& file : files) {
    argv.insert(argv.end(), {"-i", file});
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The question mark makes a stream optional, so a file without sound or picture does not stop
    // the whole run.
    argv.insert(argv.end(), {"-map", std::to_string(i) + ":v?", "-map", std::to_string(i) + ":a?"});
  }
  argv.insert(argv.end(), {"-f", "null", "-"});
  const ProgramRun run = RunProgram(argv);

  MediaReport report;
  report.durations.resize(files.size());
  // One past the last index means no input header has been seen yet, so a duration line before the
  // first header is ignored.
  std::size_t input = files.size();
  std::size_t from = 0;
  while (from < run.err.size()) {
    const std::size_t to = run.err.find('\n', from);
    const std::string line = run.err.substr(from, to - from);
    from = to == std::string::npos ? run.err.size() : to + 1;
    if (line.rfind("[info] Input #", 0) == 0) {
      // The prefix is 14 characters long, and stoul stops at the comma: "Input #3, avi" gives 3.
      // Later duration lines belong to this input until the next header.
      input = std::stoul(line.substr(14));
    } else if (line.rfind("[info]   Duration: ", 0) == 0 && input < files.size()) {
      // Keeps the text between the 19-character prefix and the first comma, for example
      // "00:00:01.00". Durations are compared as printed text, not as numbers.
      report.durations[input] = line.substr(19, line.find(',') - 19);
    } else if (line.rfind("[error]", 0) == 0 || line.rfind("[fatal]", 0) == 0 ||
               line.rfind("[panic]", 0) == 0) {
      report.errors += line + "\n";
    }
  }
  // Catches a run that failed without printing a tagged error line; callers need only check that
  // errors is empty.
  if (run.exitCode != 0) report.errors += "ffmpeg exit status " + std::to_string(run.exitCode);
  return report;
}

}  // namespace quillet::tools::media_check

namespace quillet::tools {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;
namespace fs = std::filesystem;

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Header fields that state the file's size and must follow the padding.
enum class SizeField { kNone, kRiff, kAsf, kFlvMetadata };

// One row drives the whole test: muxer names the format both for ffmpeg and for PadToSize and
// TilesToEnd. The extension must differ between rows because it alone sets the file names apart,
// as with the two vob rows.
struct Sample {
  const char* muxer;
  const char* extension;
  std::vector<std::string> encode;
  // A gap is expected to succeed only if it reaches this and is a multiple of step. For the dvd
  // row, with 2048 for both, only 4096 among the tested gaps passes: 70000 leaves a remainder of
  // 368.
  std::uint64_t smallestGap;  // what the container's smallest filler takes
  std::uint64_t step;         // gaps must be a multiple of this
  SizeField sizeField = SizeField::kNone;
  bool endCode = false;       // give the stream a program end code first
};

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"mp4", ".mp4", {"-c:v", "mpeg4", "-c:a", "aac"}, 8, 1},
      {"ipod", ".m4v", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}, 8, 1},
      {"psp", ".psp", {"-c:v", "mpeg4", "-c:a", "aac"}, 8, 1},
      {"mov", ".mov", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}, 8, 1},
      {"3gp", ".3gp", {"-c:v", "mpeg4", "-ar", "8000", "-ac", "1", "-c:a", "aac"}, 8, 1},
      {"avi", ".avi", {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, 8, 2, SizeField::kRiff},
      {"mpeg", ".mpg", {"-c:v", "mpeg1video", "-c:a", "mp2"}, 18, 1},
      {"vob", ".vob", {"-c:v", "mpeg2video", "-c:a", "mp2"}, 20, 1},
      {"vob", ".end.vob", {"-c:v", "mpeg2video", "-c:a", "mp2"}, 20, 1, SizeField::kNone, true},
      {"vcd",
       ".vcd.mpg",
       {"-c:v", "mpeg1video", "-c:a", "mp2", "-muxrate", "1411200", "-packetsize", "2324",
        "-muxpreload", "0.44"},
       18,
       1},
      {"svcd", ".svcd.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-packetsize", "2324"}, 20, 1},
      {"dvd",
       ".dvd.mpg",
       {"-c:v", "mpeg2video", "-c:a", "ac3", "-ar", "48000", "-muxrate", "10080000",
        "-packetsize", "2048"},
       2048,
       2048},
      {"flv", ".flv", {"-c:v", "flv", "-c:a", "libmp3lame"}, 29, 1, SizeField::kFlvMetadata},
      {"asf", ".wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}, 24, 1, SizeField::kAsf},
      {"matroska", ".mkv", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}, 2, 1},
      {"webm", ".webm", {"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libopus"}, 2, 1},
  };
  return samples;
}

// Lowest byte first, so Le(300, 4) gives 2C 01 00 00. Bits above the requested width are dropped.
std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}
// FLV metadata stores numbers as doubles with the highest byte first, so 1.0 begins with 3F F0.
std::string BeDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string out;
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

// Fields past the end read as 0, which no walk below accepts as a size.
std::uint64_t Be(const std::string& b, std::size_t at, int bytes) {
  if (at + bytes > b.size()) return 0;
  std::uint64_t value = 0;
  // The cast to an unsigned byte matters: where char is signed, a byte of 0x80 or more would
  // otherwise set all the higher bits of the value.
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<std::uint8_t>(b[at + i]);
  return value;
}
std::uint64_t LeAt(const std::string& b, std::size_t at, int bytes) {
  if (at + bytes > b.size()) return 0;
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(b[at + i]);
  return value;
}

// ffmpeg reads past a malformed filler at the end of a file without a word, so the structure
// is checked here: the container's units must run exactly to the end of the file.
bool TilesToEnd(const std::string& muxer, const std::string& b) {
  const std::size_t n = b.size();
  std::size_t i = 0;
  if (muxer == "matroska" || muxer == "webm") {
    // EBML numbers: the count of leading zero bits of the first byte gives the length.
    const auto element = [&](std::size_t at, std::size_t& data) -> std::uint64_t {
      const auto first = static_cast<std::uint8_t>(at < n ? b[at] : 0);
      // The largest possible value serves as the failure result: it exceeds what is left of any
      // file, so walk rejects it without a separate flag.
      if (first == 0) return ~std::uint64_t{0};
      const int idLength = std::countl_zero(first) + 1;
      const auto sizeFirst = static_cast<std::uint8_t>(at + idLength < n ? b[at + idLength] : 0);
      if (sizeFirst == 0) return ~std::uint64_t{0};
      const int sizeLength = std::countl_zero(sizeFirst) + 1;
      // Removes the length marker from the first size byte. 0x88 is a one-byte size of 8; 0x40
      // 0x02 has one leading zero, so it takes two bytes and means 2.
      std::uint64_t size = sizeFirst & (0xFFu >> sizeLength);
      for (int k = 1; k < sizeLength; ++k) size = (size << 8) | Be(b, at + idLength + k, 1);
      data = at + idLength + sizeLength;
      return size;
    };
    // The top-level elements, and then the segment's own, must each run to the end.
    const auto walk = [&](std::size_t from, std::size_t& segmentData) {
      std::size_t at = from;
      while (at < n) {
        std::size_t data = 0;
        const std::uint64_t size = element(at, data);
        // The min keeps the subtraction from wrapping round when the element's header itself runs
        // past the end.
        if (size > n - std::min(n, data)) return false;
        if (Be(b, at, 4) == 0x18538067) segmentData = data;
        at = data + size;
      }
      // An empty element whose header is cut off passes the size check but leaves at beyond n, so
      // equality is needed here.
      return at == n;
    };
    std::size_t segmentData = 0, ignored = 0;
    // Zero can stand for "no segment found" because a segment's data always follows its header.
    return walk(0, segmentData) && segmentData != 0 && walk(segmentData, ignored);
  } else if (muxer == "avi") {
    std::size_t riff = 0;
    // A chunk is an 8-byte header, its data and a padding byte if the size is odd: size 5 takes 14
    // bytes. riff ends up at the last top-level chunk, whose 12 bytes of header and form type the
    // next walk skips.
    for (; i + 8 <= n; i += 8 + LeAt(b, i + 4, 4) + (LeAt(b, i + 4, 4) & 1)) riff = i;
    if (i != n) return false;
    // Inside the last RIFF list, where the filler goes, the chunks must tile as well.
    for (i = riff + 12; i + 8 <= n; i += 8 + LeAt(b, i + 4, 4) + (LeAt(b, i + 4, 4) & 1)) {
    }
  } else if (muxer == "asf") {
    while (i + 24 <= n && LeAt(b, i + 16, 8) >= 24) i += LeAt(b, i + 16, 8);
  } else if (muxer == "flv") {
    std::uint64_t lastTime = 0;  // tag times never go back
    for (i = Be(b, 5, 4) + 4; i + 15 <= n; i += 15 + Be(b, i + 1, 3)) {
      // The time's highest byte is stored after its lower three, so it is shifted above them.
      const std::uint64_t time = Be(b, i + 4, 3) | Be(b, i + 7, 1) << 24;
      // Each tag is followed by its own length again, the 11 header bytes included: one byte of
      // data needs a trailing 12.
      if (Be(b, i + 11 + Be(b, i + 1, 3), 4) != 11 + Be(b, i + 1, 3) || time < lastTime) {
        return false;
      }
      lastTime = time;
    }
  } else if (muxer == "mpeg" || muxer == "vob" || muxer == "vcd" || muxer == "svcd" ||
             muxer == "dvd") {
    while (i < n) {
      if (b.compare(i, 3, std::string("\0\0\1", 3)) != 0) {
        if (b[i] != 0) return false;  // VCD leaves zero bytes after some packets
        ++i;
      } else if (Be(b, i + 3, 1) == 0xBA) {
        // The top two bits of the fifth byte tell the versions apart: 01 is an MPEG-2 pack header,
        // 14 bytes plus up to 7 stuffing bytes counted in the last three bits; otherwise it is
        // MPEG-1 with 12 bytes.
        i += Be(b, i + 4, 1) >> 6 == 1 ? 14 + (Be(b, i + 13, 1) & 7) : 12;
      } else if (Be(b, i + 3, 1) == 0xB9) {
        // The program end code has no length field, so it must not reach the general case below.
        i += 4;
      } else {
        i += 6 + Be(b, i + 4, 2);
      }
    }
  } else {  // boxes
    while (i + 8 <= n) {
      // A 32-bit size of 1 means the real size is in the 8 bytes after the box type.
      const std::uint64_t size = Be(b, i, 4) == 1 ? Be(b, i + 8, 8) : Be(b, i, 4);
      // Also refuses size 0, a box that runs to the end of the file, and keeps the loop from
      // standing still.
      if (size < 8) return false;
      i += size;
    }
  }
  // Fails both when a unit overshoots the end and when a remainder too short for a header is left.
  return i == n;
}

// Where the original states its own size (searched in its first kilobyte), the padded file
// must state the new one.
void ExpectSizeFieldFollows(SizeField field, const std::string& before, const std::string& after) {
  std::string was;
  std::string now;
  switch (field) {
    case SizeField::kNone:
      return;
    case SizeField::kRiff:
      // The RIFF size leaves out the tag and the size field itself, hence 8 less than the file.
      EXPECT_EQ(after.substr(4, 4), Le(after.size() - 8, 4));
      return;
    case SizeField::kAsf:
      was = Le(before.size(), 8);
      now = Le(after.size(), 8);
      break;
    case SizeField::kFlvMetadata:
      was = BeDouble(static_cast<double>(before.size()));
      now = BeDouble(static_cast<double>(after.size()));
      break;
  }
  // The position is found in the original and reused in the padded file, so the test also requires
  // that the field has not moved.
  const std::size_t at = before.substr(0, 1024).find(was);
  ASSERT_NE(at, std::string::npos) << "the sample does not state its size";
  EXPECT_EQ(after.substr(at, now.size()), now);
}

TEST(ContainerFillerTest, PadsEveryContainerToTheExactSizeAndItStillPlays) {
  if (!media_check::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempFolder temp;

  // All samples from one ffmpeg run: one second of picture and tone each.
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y",
                                   "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                   "-f", "lavfi", "-i", "sine=duration=1:sample_rate=44100"};
  for (const Sample& sample : Samples()) {
    argv.insert(argv.end(), {"-map", "0:v", "-map", "1:a"});
    // ffmpeg applies options to the next output named, so each sample's codecs must come before
    // its file.
    argv.insert(argv.end(), sample.encode.begin(), sample.encode.end());
    argv.insert(argv.end(), {"-f", sample.muxer, temp.File(std::string("sample") + sample.extension)});
  }
  const auto made = media_check::RunProgram(argv);
  ASSERT_EQ(made.exitCode, 0) << made.err;

  // 1 is below every row's minimum, 7 fits only the Matroska kinds, 1001 is odd and so refused for
  // AVI, and 4096 is a whole number of DVD packs.
  const std::uint64_t gaps[] = {1, 7, 8, 24, 1000, 1001, 4096, 70000};
  std::vector<std::string> files;                 // originals and padded copies, to play
  std::vector<std::pair<std::size_t, std::size_t>> sameDuration;  // padded, original
  for (const Sample& sample : Samples()) {
    const std::string original = temp.File(std::string("sample") + sample.extension);
    if (sample.endCode) {
      std::ofstream(original, std::ios::binary | std::ios::app) << std::string("\0\0\1\xB9", 4);
    }
    const std::string before = ReadWholeFile(original);
    // Tries the checker on ffmpeg's own output first, so a later failure points to the padding.
    ASSERT_TRUE(TilesToEnd(sample.muxer, before)) << "the sample itself";
    const std::size_t originalIndex = files.size();
    files.push_back(original);
    for (std::uint64_t gap : gaps) {
      SCOPED_TRACE(std::string(sample.extension) + " grown by " + std::to_string(gap));
      const std::string padded =
          temp.File("padded" + std::to_string(gap) + sample.extension);
      fs::copy_file(original, padded);
      std::string error;
      const bool expected = gap >= sample.smallestGap && gap % sample.step == 0;
      ASSERT_EQ(PadToSize(padded, sample.muxer, before.size() + gap, error), expected) << error;
      const std::string after = ReadWholeFile(padded);
      if (!expected) {
        EXPECT_FALSE(error.empty());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
        EXPECT_TRUE(after == before) << "a refused file must stay as it was";
        continue;
      }
      ASSERT_EQ(after.size(), before.size() + gap);
      EXPECT_TRUE(TilesToEnd(sample.muxer, after));
      ExpectSizeFieldFollows(sample.sizeField, before, after);
      if (sample.endCode) {
        EXPECT_EQ(after.substr(after.size() - 4), std::string("\0\0\1\xB9", 4));
      }
      // Must come before the push_back: files.size() is then the index the padded copy is about to
      // get.
      sameDuration.emplace_back(files.size(), originalIndex);
      files.push_back(padded);
    }
  }

  const auto report = media_check::ReadAll(files);
  EXPECT_EQ(report.errors, "");
  for (const auto& [padded, original] : sameDuration) {
    // Without this, two missing durations would compare equal and pass.
    EXPECT_FALSE(report.durations[original].empty()) << files[original];
    EXPECT_EQ(report.durations[padded], report.durations[original]) << files[padded];
  }
}

TEST(ContainerFillerTest, AskingForTheCurrentSizeChangesNothing) {
  TempFolder temp;
  // The literal is split because the f of ftyp would otherwise be read as part of the hex escape.
  // The explicit length keeps the zero bytes.
  const std::string path = temp.Write("clip.mp4", std::string("\0\0\0\x10" "ftypisom\0\0\0\0", 16));
  std::string error;
  EXPECT_TRUE(PadToSize(path, "mp4", 16, error)) << error;
  EXPECT_EQ(fs::file_size(path), 16u);
}

// Files whose end is not where the container says it is: a filler after it would sit inside
// a damaged structure, so they are refused and left as they were.
TEST(ContainerFillerTest, RefusesWhatItCannotPadSoundly) {
  const std::string mpegPack("\0\0\1\xBA\x44\0\4\0\4\1\1\x89\xC3\xF8", 14);
  // The target of 5000 leaves ample room, so those refusals must come from the content or the
  // container. In "box cut short", for instance, the second box claims 256 bytes where 8 exist.
  const struct {
    const char* name;
    const char* muxer;
    std::string content;
    std::uint64_t target;
  } cases[] = {
      {"empty file", "avi", "", 5000},
      {"smaller than the file", "mp4", std::string("\0\0\0\x10" "ftypisom\0\0\0\0", 16), 8},
      {"box cut short", "mp4", std::string("\0\0\0\x10" "ftypisom\0\0\0\0\0\0\1\0mdat", 24), 5000},
      {"box to the end of the file", "mov", std::string("\0\0\0\0mdat\1\2\3\4", 12), 5000},
      {"RIFF list cut short", "avi", std::string("RIFF\x40\0\0\0" "AVI LIST", 16), 5000},
      {"not an AVI", "avi", std::string("RIFF\x04\0\0\0" "WAVE", 12), 5000},
      {"MPEG ends inside a packet", "mpeg",
       mpegPack + std::string("\0\0\1\xE0\x01\0\1\2\3", 9), 5000},
      {"not an MPEG stream", "vob", std::string(64, 'x'), 5000},
      {"FLV whose last tag size is wrong", "flv",
       std::string("FLV\1\5\0\0\0\x09\0\0\0\0\x12\0\0\1\0\0\0\0\0\0\0\0\0\0\0\x30", 29), 5000},
      {"RealMedia", "rm", std::string(".RMF\0\0\0\x12\0\0", 10), 5000},
      {"Matroska segment cut short", "matroska",
       std::string("\x1A\x45\xDF\xA3\x80\x18\x53\x80\x67\x88\xEC\x80", 12), 5000},
      {"Matroska ending after its segment", "webm",
       std::string("\x1A\x45\xDF\xA3\x80\x18\x53\x80\x67\x80\xEC\x80", 12), 5000},
      {"unknown container", "nut", std::string("nut/multimedia container", 24), 5000},
  };
  TempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name has no extension, so only the muxer argument names the container. Cases with the
    // same muxer overwrite one another's file.
    const std::string path = temp.Write(std::string("clip_") + c.muxer, c.content);
    std::string error;
    EXPECT_FALSE(PadToSize(path, c.muxer, c.target, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(path), c.content);
  }
  // A missing file must be reported through the return value and error as well.
  std::string error;
  EXPECT_FALSE(PadToSize(temp.File("missing.mp4"), "mp4", 5000, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillet::tools
