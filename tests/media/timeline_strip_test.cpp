// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline's pictures and sound, made from files whose content is known by place: a red
// half and a blue half, a tone and then silence. And the cache that keeps them between runs.
#include "media/timeline_strip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "media/strip_cache.h"
#include "run_program.h"
#include "temp_folder.h"

namespace quillet::media {
namespace {

using testing::TempFolder;

// A zero exit status from a harmless call shows that ffmpeg can be run; SetUp skips the tests on
// anything else.
bool HaveFfmpeg() { return testing::RunCapture({"ffmpeg", "-version"}).exitStatus == 0; }

// 8 s at 25 fps, key frames every second: red for 4 s, then blue. The sound: a full tone
// for 4 s, then silence.
std::string MakeHalvesSource(const TempFolder& folder, const std::string& name,
                             std::string& error) {
  const std::string path = folder.File(name);
  // The four -i inputs are numbered 0 to 3 in the filter graph: red and blue are joined to [v],
  // tone and silence to [a]. With -g 25 at 25 fps no key frame is more than a second after the
  // last, which the picture times checked below depend on.
  const testing::RunOutput run = testing::RunCapture(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=320x180:r=25:d=4",
       "-f", "lavfi", "-i", "color=blue:s=320x180:r=25:d=4", "-f", "lavfi", "-i",
       "sine=f=440:d=4:sample_rate=48000,volume=8", "-f", "lavfi", "-i",
       "anullsrc=r=48000:cl=mono,atrim=duration=4", "-filter_complex",
       "[0][1]concat=n=2:v=1:a=0[v];[2][3]concat=n=2:v=0:a=1[a]", "-map", "[v]", "-map", "[a]",
       "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", path});
  // Written only on failure, so callers pass in an empty string and take a non-empty one as the
  // failure.
  if (run.exitStatus != 0) error = run.err;
  return path;
}

// Puts the caller's inputs and encoder options between the common options and the output name,
// since ffmpeg applies output options to the file named after them. As above, `error` is touched
// only on failure.
std::string MakeFile(const TempFolder& folder, const std::vector<std::string>& args,
                     const std::string& name, std::string& error) {
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(folder.File(name));
  const testing::RunOutput run = testing::RunCapture(argv);
  if (run.exitStatus != 0) error = run.err;
  return folder.File(name);
}

// The mean colour of a picture: {red, green, blue}.
std::vector<double> MeanColour(const StripPicture& picture) {
  std::vector<double> sums(3, 0.0);
  // The bytes are packed red, green, blue, so the index modulo 3 picks the channel. Two pixels
  // {250,0,0} and {254,0,0} sum to 504 in red, and divided by two pixels that gives 252. The
  // picture must hold at least one pixel; the test asserts its size before calling.
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) sums[i % 3] += picture.rgb[i];
  for (double& s : sums) s /= static_cast<double>(picture.rgb.size() / 3);
  return sums;
}

// Gives each test its own folder with a freshly made source, so a test may change the file's times
// without disturbing another. A skip or a failed assertion in SetUp keeps the test body from
// running.
class TimelineStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
    std::string error;
    halves_ = MakeHalvesSource(folder_, "halves.mp4", error);
    ASSERT_TRUE(error.empty()) << error;
  }

  TempFolder folder_;
  std::string halves_;
};

TEST_F(TimelineStripTest, PicturesAndSoundShowWhatIsWhere) {
  // Few stretches (each longer than the sound window: sampled by seeking) and many (read
  // whole): both must tell the tone from the silence.
  struct Case {
    int buckets;
  };
  // Over 8 s, 8 buckets last 1 s each and 200 last 40 ms each.
  for (const Case c : {Case{8}, Case{200}}) {
    SCOPED_TRACE(c.buckets);
    StripRequest request;
    request.path = halves_;
    request.pictures = 8;
    request.pictureHeight = 36;
    request.soundBuckets = c.buckets;
    std::vector<int> madeInOrder;
    // Records the indices as they are reported, to check that each picture is announced once and
    // from left to right.
    request.pictureMade = [&](int index, const StripPicture&) { madeInOrder.push_back(index); };
    const StripResult result = MakeTimelineStrip(request);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NEAR(result.strip.durationSeconds, 8.0, 0.1);
    ASSERT_EQ(result.strip.pictures.size(), 8u);
    EXPECT_EQ(madeInOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (std::size_t k = 0; k < 8; ++k) {
      const StripPicture& picture = result.strip.pictures[k];
      SCOPED_TRACE(k);
      EXPECT_EQ(picture.height, 36);
      EXPECT_EQ(picture.width, 64);  // 16:9 kept
      ASSERT_EQ(picture.rgb.size(), 64u * 36u * 3u);
      // The key frame at or before the middle of the stretch.
      const double middle = (k + 0.5) * 1.0;
      EXPECT_LE(picture.seconds, middle + 1e-6);
      EXPECT_GT(picture.seconds, middle - 1.0);
      const std::vector<double> colour = MeanColour(picture);
      // Pictures 0 to 3 come from the red half. Picture 4 may use the key frame at 4 s, the first
      // blue one. The limits are loose because the colours pass through lossy YUV encoding.
      if (k < 4) {
        EXPECT_GT(colour[0], 200);
        EXPECT_LT(colour[2], 60);
      } else {
        EXPECT_GT(colour[2], 200);
        EXPECT_LT(colour[0], 60);
      }
    }
    const std::vector<float>& peaks = result.strip.soundPeaks;
    ASSERT_EQ(peaks.size(), static_cast<std::size_t>(c.buckets));
    // Away from the change at 4 s (the encoder's frames smear it by a few ms).
    for (int b = 0; b < c.buckets; ++b) {
      // Buckets near the start or the change are left unchecked. Of 200, bucket 96 (3.84 to 3.88
      // s) must hold the tone, 97 to 102 are skipped, and 103 (from 4.12 s) must be silent. Of 8,
      // buckets 1 and 2 are checked for the tone and 5 to 7 for silence.
      const double from = 8.0 * b / c.buckets;
      const double to = 8.0 * (b + 1) / c.buckets;
      if (to < 3.9 && from > 0.05) {
        EXPECT_GT(peaks[static_cast<std::size_t>(b)], 0.5f) << "tone at " << from;
      }
      if (from > 4.1) {
        EXPECT_LT(peaks[static_cast<std::size_t>(b)], 0.01f) << "silence at " << from;
      }
    }
  }
}

TEST_F(TimelineStripTest, FilesWithOneKindOfStreamOrNone) {
  std::string error;
  const std::string soundOnly = MakeFile(folder_, {"-f", "lavfi", "-i", "sine=f=300:d=3", "-c:a", "aac"},
                                         "sound.m4a", error);
  ASSERT_TRUE(error.empty()) << error;
  const std::string silentVideo = MakeFile(
      folder_, {"-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=3", "-c:v", "libx264"},
      "silent.mkv", error);
  ASSERT_TRUE(error.empty()) << error;
  // Has the name of a video but no container inside, so success cannot come from the extension.
  const std::string notVideo = folder_.Write("notes.mp4", std::string(4096, 'x'));

  struct Case {
    std::string path;
    bool ok;
    std::size_t pictures;
    bool sound;
  };
  // A missing kind of stream is no failure: sound alone gives no pictures although six are asked
  // for, and video alone gives no peaks. Only the file without either must fail, and with a
  // message.
  for (const Case& c : {Case{soundOnly, true, 0, true}, Case{silentVideo, true, 6, false},
                        Case{notVideo, false, 0, false}}) {
    SCOPED_TRACE(c.path);
    StripRequest request;
    request.path = c.path;
    request.pictures = 6;
    request.soundBuckets = 30;
    const StripResult result = MakeTimelineStrip(request);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    if (!c.ok) {
      EXPECT_FALSE(result.error.empty());
      continue;
    }
    EXPECT_EQ(result.strip.pictures.size(), c.pictures);
    EXPECT_EQ(!result.strip.soundPeaks.empty(), c.sound);
  }
}

TEST_F(TimelineStripTest, StopsWhenAsked) {
  StripRequest request;
  request.path = halves_;
  request.pictures = 20;
  std::atomic<int> made{0};
  request.pictureMade = [&](int, const StripPicture&) { ++made; };
  // Turns true with the third picture. The exact count below therefore demands that the stop is
  // noticed before a fourth of the 20 is reported.
  request.stopRequested = [&] { return made.load() >= 3; };
  const StripResult result = MakeTimelineStrip(request);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(made.load(), 3);
}

// Adds one small request that the cache tests share and vary, so that a lookup differs from a
// stored strip only in what the test changed.
class StripCacheTest : public TimelineStripTest {
 protected:
  // Reads halves_, so it is of use only after SetUp has run.
  StripRequest Request() const {
    StripRequest request;
    request.path = halves_;
    request.pictures = 4;
    request.pictureHeight = 18;
    request.soundBuckets = 16;
    return request;
  }
};

TEST_F(StripCacheTest, KeepsAStripForTheSameFileOnly) {
  const StripCache cache(folder_.File("cache/quillet/strips"));
  const StripRequest request = Request();
  // Nothing is stored yet, so a hit further down can only come from Store.
  EXPECT_FALSE(cache.Find(request).has_value());
  const StripResult made = MakeTimelineStrip(request);
  ASSERT_TRUE(made.ok) << made.error;
  ASSERT_TRUE(cache.Store(request, made.strip));
  struct stat folderInfo {};
  ASSERT_EQ(::stat(folder_.File("cache/quillet/strips").c_str(), &folderInfo), 0);
  // Masks the permission bits of group and others: 0700 leaves 0, while 0755 would leave 055 and
  // fail.
  EXPECT_EQ(folderInfo.st_mode & 077, 0u) << "the cache folder is the user's own";

  const std::optional<TimelineStrip> found = cache.Find(request);
  ASSERT_TRUE(found.has_value());
  // Compared exactly, without a tolerance: numbers must come back from the file as they were
  // stored, not rounded.
  EXPECT_EQ(found->durationSeconds, made.strip.durationSeconds);
  EXPECT_EQ(found->soundPeaks, made.strip.soundPeaks);
  ASSERT_EQ(found->pictures.size(), made.strip.pictures.size());
  for (std::size_t k = 0; k < found->pictures.size(); ++k) {
    EXPECT_EQ(found->pictures[k].rgb, made.strip.pictures[k].rgb);
    EXPECT_EQ(found->pictures[k].seconds, made.strip.pictures[k].seconds);
  }

  // Asked in other sizes: another strip.
  StripRequest bigger = request;
  bigger.pictureHeight = 36;
  EXPECT_FALSE(cache.Find(bigger).has_value());
  // The same name, rewritten: its old strip is not shown for it.
  const struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
  ASSERT_EQ(::utimes(halves_.c_str(), later), 0);
  EXPECT_FALSE(cache.Find(request).has_value());
}

TEST_F(StripCacheTest, DamagedCacheFilesCountAsNone) {
  const StripCache cache(folder_.File("strips"));
  const StripRequest request = Request();
  const StripResult made = MakeTimelineStrip(request);
  ASSERT_TRUE(made.ok) << made.error;
  ASSERT_TRUE(cache.Store(request, made.strip));
  const std::string file = cache.FileFor(request);
  std::string whole;
  {
    std::ifstream in(file, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* what;
    std::string content;
  };
  std::string badCount = whole;
  // Changes one byte and keeps the length, so a check of the file's size alone would not notice
  // it.
  badCount[12] = '\x7f';  // the picture count
  for (const Case& c : {Case{"cut short", whole.substr(0, whole.size() / 2)},
                        Case{"empty", ""},
                        Case{"with more after it", whole + "more"},
                        Case{"with a count beyond the file", badCount}}) {
    SCOPED_TRACE(c.what);
    // The temporary stream is flushed and closed at the end of this statement, before Find reads
    // the file. Truncating keeps the old tail from following a shorter content.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_FALSE(cache.Find(request).has_value());
  }
  // A cache folder that cannot be made: the strip is only not kept.
  folder_.Write("blocked", "a file");
  // A plain file stands where the parent folder would have to be, so Store must report false.
  EXPECT_FALSE(StripCache(folder_.File("blocked/strips")).Store(request, made.strip));
}

TEST_F(StripCacheTest, TrimRemovesTheOldestFirst) {
  const std::string folder = folder_.File("trim");
  const StripCache cache(folder);
  const StripResult made = MakeTimelineStrip(Request());
  ASSERT_TRUE(made.ok) << made.error;
  std::vector<std::string> files;
  for (int k = 0; k < 3; ++k) {
    StripRequest request = Request();
    // A different bucket count gives each request its own cache file, though the same strip is
    // stored each time. That keeps the files equally large, which the limit below relies on.
    request.soundBuckets = 16 + k;  // three strips of one source
    ASSERT_TRUE(cache.Store(request, made.strip));
    files.push_back(cache.FileFor(request));
    // Set after Store, whose writing would give the file a current time. File 0 becomes the oldest
    // and file 2 the newest, a second apart.
    const struct timeval when[2] = {{1000000000 + k, 0}, {1000000000 + k, 0}};
    ASSERT_EQ(::utimes(files.back().c_str(), when), 0);
  }
  struct stat info {};
  ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
  folder_.Write("trim/keep.txt", "not a strip");
  // Room for two of the three strips, so removing the oldest is just enough. Were the 11 bytes of
  // keep.txt counted too, the total would still be over the limit and files[1] would go as well.
  cache.Trim(static_cast<std::uint64_t>(info.st_size) * 2);
  EXPECT_NE(::access(files[0].c_str(), F_OK), 0);
  EXPECT_EQ(::access(files[1].c_str(), F_OK), 0);
  EXPECT_EQ(::access(files[2].c_str(), F_OK), 0);
  EXPECT_EQ(::access(folder_.File("trim/keep.txt").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace quillet::media
