// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/clip_planner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/paths.h"
#include "engine/clip_count_limit.h"
#include "temp_folder.h"

namespace quillet {
namespace {

SplitRequest Request(int mode, double start, double end) {
  SplitRequest r;
  r.sourcePath = "/in/holiday.mpg";
  r.split.mode = mode;
  r.markStart = start;
  r.markEnd = end;
  return r;
}

TEST(CountClipsTest, CountsForEveryMode) {
  struct Case {
    const char* name;
    int mode;
    double start, end;
    double clips, seconds;
    int expected;
    bool fractional = false;  // the command line's seconds, taken as they are
  };
  const Case cases[] = {
      {"one block", kSplitOneBlock, 0, 60, 0, 0, 1},
      {"three clips", kSplitIntoClips, 0, 10, 3, 0, 3},
      {"clip count truncated", kSplitIntoClips, 0, 10, 3.9, 0, 3},
      {"no clips", kSplitIntoClips, 0, 10, 0, 0, 0},
      {"below one clip", kSplitIntoClips, 0, 10, 0.9, 0, 0},
      {"exact multiple", kSplitEverySeconds, 0, 60.0, 0, 30, 2},
      {"fraction left over", kSplitEverySeconds, 0, 60.4, 0, 30, 3},
      // A remainder too short for a clip of its own joins the last clip.
      {"camera file of 12.005 s", kSplitEverySeconds, 0, 12.005, 0, 3, 4},
      {"camera file of 60.032 s", kSplitEverySeconds, 0, 60.032, 0, 30, 2},
      {"remainder of 0.1 s", kSplitEverySeconds, 0, 9.1, 0, 3, 3},
      {"remainder at the limit", kSplitEverySeconds, 0, 9.25, 0, 3, 4},
      {"range shorter than the limit", kSplitEverySeconds, 0, 0.1, 0, 3, 1},
      {"range not at zero", kSplitEverySeconds, 100, 160.4, 0, 30, 3},
      {"shorter than one clip", kSplitEverySeconds, 0, 5, 0, 30, 1},
      {"seconds truncated", kSplitEverySeconds, 0, 60, 0, 30.9, 2},
      {"below one second", kSplitEverySeconds, 0, 60, 0, 0.5, 0},
      {"fractional seconds", kSplitEverySeconds, 0, 4, 0, 1.5, 3, true},
      {"fractional exact multiple", kSplitEverySeconds, 0, 0.3, 0, 0.1, 3, true},
      {"fractional short remainder", kSplitEverySeconds, 0, 5.1, 0, 2.5, 2, true},
      {"whole seconds given as fractional", kSplitEverySeconds, 0, 60.4, 0, 30, 3, true},
      {"empty range", kSplitEverySeconds, 20, 20, 0, 30, 0},
      {"reversed range", kSplitEverySeconds, 80.4, 20, 0, 30, 0},
      {"megabytes bound", kSplitEveryMegabytes, 0, 60, 0, 0, 99},
      {"unknown mode", 4, 0, 60, 3, 30, 0},
      {"negative mode", -1, 0, 60, 3, 30, 0},
  };
  for (const Case& c : cases) {
    SplitRequest r = Request(c.mode, c.start, c.end);
    r.split.clips = c.clips;
    r.split.seconds = c.seconds;
    r.split.fractionalSeconds = c.fractional;
    EXPECT_EQ(CountClips(r), c.expected) << c.name;
  }
}

struct Times {
  double start;
  double length;
};

// Plans the clips of a request with the count CountClips gives for it, so a disagreement between
// the two functions about the last clip shows up here.
void ExpectTimes(const SplitRequest& r, const std::vector<Times>& expected) {
  const int count = CountClips(r);
  // Has to be fatal: with a larger count the loop would read past the end of the expected list.
  ASSERT_EQ(count, static_cast<int>(expected.size()));
  for (int i = 0; i < count; ++i) {
    // The last argument is the position reached in the range, which matters to the size-limited
    // mode. The timed modes work out their start from the clip index, so 0.0 serves for every clip
    // here.
    const ClipJob job = PlanClip(r, count, i, 0.0);
    EXPECT_EQ(job.clipIndex, i);
    EXPECT_NEAR(job.startSeconds, expected[i].start, 1e-9) << "clip " << i;
    EXPECT_NEAR(job.lengthSeconds, expected[i].length, 1e-9) << "clip " << i;
    // Compared without a tolerance, unlike the two checks above: a clip may not pass the end mark
    // even by a rounding error.
    EXPECT_LE(job.startSeconds + job.lengthSeconds, r.markEnd) << "clip " << i;
  }
}

// Found cut points cut the range whatever the mode: those outside it, or given twice, make
// no clip of their own.
TEST(PlanClipTest, CutTimesGiveAClipBetweenEachTwo) {
  SplitRequest r = Request(kSplitOneBlock, 1.0, 9.0);
  r.cutTimes = {5.0, 3.0, 0.5, 9.0, 12.0, 3.0};
  ExpectTimes(r, {{1.0, 2.0}, {3.0, 2.0}, {5.0, 4.0}});
  r.cutTimes = {20.0};  // none inside: the whole range
  ExpectTimes(r, {{1.0, 8.0}});
  r.markEnd = r.markStart;
  EXPECT_EQ(CountClips(r), 0);
}

// Segments are cut one after another in their own order, each by the mode.
TEST(PlanClipTest, SegmentsAreCutInTheirOrderEachByTheMode) {
  SplitRequest r = Request(kSplitIntoClips, 0.0, 100.0);
  r.split.clips = 2;
  r.segments = {{40.0, 50.0, "b"}, {10.0, 14.0, ""}};
  ExpectTimes(r, {{40.0, 5.0}, {45.0, 5.0}, {10.0, 2.0}, {12.0, 2.0}});
  EXPECT_EQ(SegmentOfClip(r, 2).segment, 1);
  EXPECT_EQ(SegmentOfClip(r, 3).index, 1);
  EXPECT_EQ(SegmentOfClip(r, 4).segment, -1);
  r.split.mode = kSplitEveryMegabytes;  // a size limit has no place in a list of ranges
  EXPECT_EQ(CountClips(r), 0);
}

TEST(SafeNamePartTest, KeepsWordsAndDropsWhatNoFileNameTakes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Intro", "Intro"},           {"Part 2, the end", "Part 2, the end"},
      {"a/b\\c", "a_b_c"},          {"..hidden", "hidden"},
      {"What? <No>: \"x\"|*", "What_ _No__ _x___"}, {"Caf\xc3\xa9", "Caf\xc3\xa9"},
      {"tab\there", "tab_here"},    {" . ", ""},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeNamePart(name), safe) << name;
}

// Equal clips must each hold a frame: the frames in the range bound their number.
TEST(ClipCountLimitTest, RefusesMoreEqualClipsThanFrames) {
  struct Case {
    const char* name;
    int mode;
    double start, end, clips, rate;
    const char* refusal;  // empty: allowed
  } cases[] = {
      {"as many clips as frames", kSplitIntoClips, 0.0, 1.8, 36, 20, ""},
      {"one clip too many", kSplitIntoClips, 0.0, 1.8, 37, 20,
       "The marked range holds only 36 frames: at most 36 clips."},
      {"marks between frames", kSplitIntoClips, 0.53, 0.61, 4, 25,
       "The marked range holds only 2 frames: at most 2 clips."},
      {"a range of one frame", kSplitIntoClips, 1.0, 1.04, 2, 25,
       "The marked range holds only 1 frame: at most 1 clip."},
      {"NTSC, marks on frames", kSplitIntoClips, 0.0, 1.001, 30, 30000.0 / 1001, ""},
      {"rate not known", kSplitIntoClips, 0.0, 1.0, 99, 0, ""},
      {"other modes are not bounded here", kSplitEverySeconds, 0.0, 1.8, 99, 20, ""},
  };
  for (const Case& c : cases) {
    SplitRequest r = Request(c.mode, c.start, c.end);
    r.split.clips = c.clips;
    r.split.seconds = 1;
    EXPECT_EQ(TooManyClipsText(r, c.rate), c.refusal) << c.name;
  }
}

TEST(PlanClipTest, OneBlockCoversTheRange) {
  ExpectTimes(Request(kSplitOneBlock, 12.5, 70.0), {{12.5, 57.5}});
}

TEST(PlanClipTest, EqualPartsNeverPassTheEndMark) {
  SplitRequest r = Request(kSplitIntoClips, 5.0, 15.0);
  r.split.clips = 3;
  const double d = 10.0 / 3;
  ExpectTimes(r, {{5.0, d}, {5.0 + d, d}, {5.0 + 2 * d, d}});
}

TEST(PlanClipTest, EverySecondsLeavesTheRemainderToTheLastClip) {
  SplitRequest r = Request(kSplitEverySeconds, 100.0, 160.4);
  r.split.seconds = 30;
  ExpectTimes(r, {{100.0, 30.0}, {130.0, 30.0}, {160.0, 0.4}});
}

TEST(PlanClipTest, AShortRemainderRunsTheLastClipToTheEndMark) {
  struct Case {
    double end;
    int seconds;
    std::vector<Times> expected;
  };
  const Case cases[] = {
      {12.005, 3, {{0, 3}, {3, 3}, {6, 3}, {9, 3.005}}},
      {60.032, 30, {{0, 30}, {30, 30.032}}},
      {6.1, 3, {{0, 3}, {3, 3.1}}},
  };
  for (const Case& c : cases) {
    SplitRequest r = Request(kSplitEverySeconds, 0.0, c.end);
    r.split.seconds = c.seconds;
    SCOPED_TRACE(c.end);
    ExpectTimes(r, c.expected);
  }
}

TEST(PlanClipTest, BoundsTileTheRangeWithoutRounding) {
  // A 20 fps source cut into 7 equal clips: each clip starts exactly where the one before
  // it ends, between frames, never on a tenth of a second.
  SplitRequest r = Request(kSplitIntoClips, 0.05, 14.35);
  r.split.clips = 7;
  const int count = CountClips(r);
  double end = r.markStart;
  for (int i = 0; i < count; ++i) {
    const ClipJob job = PlanClip(r, count, i, 0.0);
    EXPECT_DOUBLE_EQ(job.startSeconds, end) << "clip " << i;
    end = job.startSeconds + job.lengthSeconds;
  }
  EXPECT_DOUBLE_EQ(end, r.markEnd);
}

TEST(PlanClipTest, MegabytesStartWhereThePreviousRunStopped) {
  SplitRequest r = Request(kSplitEveryMegabytes, 40.0, 400.0);
  r.split.megabytes = 700.9;
  const int count = CountClips(r);
  struct Case {
    int clip;
    double rangePosition;
    double start;
  };
  const Case cases[] = {{0, 0.0, 40.0}, {1, 95.25, 135.25}, {2, 190.5, 230.5}};
  for (const Case& c : cases) {
    const ClipJob job = PlanClip(r, count, c.clip, c.rangePosition);
    EXPECT_EQ(job.clipIndex, c.clip);
    EXPECT_DOUBLE_EQ(job.startSeconds, c.start) << "clip " << c.clip;
    EXPECT_EQ(job.sizeLimitMB, 700) << "clip " << c.clip;
  }
}

// Names are checked against a real folder, since only existing files move the counter.
class MakeClipPathTest : public ::testing::Test {
 protected:
  // Creates an empty file, which is enough to make a name taken. A failed assertion leaves this
  // helper alone; the calling test goes on.
  void MakeFile(const std::string& name) {
    const int fd = open((out_ + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }

  SplitRequest Job(const std::string& source) {
    SplitRequest r = Request(kSplitIntoClips, 0, 30);
    r.sourcePath = source;
    r.outputFolder = out_;
    r.split.clips = 3;
    return r;
  }

  // Names clips 0, 1 and 2 of one job, in order, as the job procedure does.
  std::vector<std::string> NameThree(const SplitRequest& r, const std::string& shortname) {
    std::vector<std::string> names;
    counter_ = FreeNameCounter(r, ".avi", shortname, 3, NameTaken);
    for (int i = 0; i < 3; ++i) {
      names.push_back(MakeClipPath(r, ".avi", shortname, i, 3, counter_));
    }
    return names;
  }

  // The name of clip `index` of `count` under the counter the job's names pick.
  std::string NameOf(const SplitRequest& r, const std::string& extname,
                     const std::string& shortname, int index, int count = 0) {
    const int counter = FreeNameCounter(r, extname, shortname, count, NameTaken);
    return MakeClipPath(r, extname, shortname, index, count, counter);
  }

  int counter_ = -1;

  // Must stay declared before out_: members are initialised in this order, and out_ is bound to
  // this folder's path.
  quillet::testing::TempFolder folder_;
  const std::string& out_ = folder_.path();  // ends in '/'
};

TEST_F(MakeClipPathTest, FreeNamesUseThePlainPattern) {
  const SplitRequest r = Job("/in/holiday.mpg");
  EXPECT_EQ(NameThree(r, "original"),
            (std::vector<std::string>{out_ + "holiday_clip0.mpg", out_ + "holiday_clip1.mpg",
                                      out_ + "holiday_clip2.mpg"}));
  EXPECT_EQ(counter_, 0);
}

TEST_F(MakeClipPathTest, TakenFirstNameMovesTheWholeJobToTheNextCounter) {
  MakeFile("holiday_clip0.mpg");
  MakeFile("holiday_1_clip0.mpg");
  const SplitRequest r = Job("/in/holiday.mpg");
  EXPECT_EQ(NameThree(r, "original"),
            (std::vector<std::string>{out_ + "holiday_2_clip0.mpg", out_ + "holiday_2_clip1.mpg",
                                      out_ + "holiday_2_clip2.mpg"}));
  EXPECT_EQ(counter_, 2);

  // The next job starts over from zero instead of inheriting the counter.
  const SplitRequest other = Job("/in/party.mpg");
  EXPECT_EQ(NameThree(other, "original"),
            (std::vector<std::string>{out_ + "party_clip0.mpg", out_ + "party_clip1.mpg",
                                      out_ + "party_clip2.mpg"}));
}

TEST_F(MakeClipPathTest, AnyTakenNameOfTheJobMovesItToTheNextCounter) {
  // A second job into the same folder: the first job's clips stay untouched, whichever of
  // its names is taken.
  struct Case {
    std::vector<std::string> existing;
    int counter;
    // Links that lead nowhere (another user of a shared folder may plant them): writing
    // through one would make a file wherever it points.
    bool asDanglingLinks = false;
  };
  const Case cases[] = {
      {{"holiday_clip1.mpg"}, 1},
      {{"holiday_clip2.mpg"}, 1},
      {{"holiday_clip2.mpg", "holiday_1_clip1.mpg"}, 2},
      {{"holiday_clip3.mpg"}, 0},  // not a name of this three-clip job
      {{"holiday_clip0.mpg"}, 1, true},
      {{"holiday_clip2.mpg", "holiday_1_clip0.mpg"}, 2, true},
  };
  for (const Case& c : cases) {
    quillet::testing::TempFolder folder;
    SplitRequest r = Job("/in/holiday.mpg");
    r.outputFolder = folder.path();
    for (const std::string& name : c.existing) {
      if (c.asDanglingLinks) {
        std::filesystem::create_symlink(folder.File("nowhere-" + name), folder.File(name));
      } else {
        folder.Write(name, "earlier clip");
      }
    }
    const int counter = FreeNameCounter(r, ".avi", "original", 3, NameTaken);
    EXPECT_EQ(counter, c.counter) << c.existing.front();
    for (int i = 0; i < 3; ++i) {
      const std::string name = MakeClipPath(r, ".avi", "original", i, 3, counter);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name)))
          << c.existing.front() << " clip " << i;
    }
    for (const std::string& name : c.existing) {
      if (!c.asDanglingLinks) {
        EXPECT_EQ(quillet::testing::ReadWholeFile(folder.File(name)), "earlier clip");
      }
    }
  }
}

TEST_F(MakeClipPathTest, TenOrMoreClipsArePaddedToTheCountsWidth) {
  struct Case {
    int mode;
    int count;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {kSplitIntoClips, 9, 3, "holiday_clip3.avi"},
      {kSplitIntoClips, 10, 3, "holiday_clip03.avi"},
      {kSplitEverySeconds, 12, 11, "holiday_clip11.avi"},
      {kSplitEverySeconds, 100, 7, "holiday_clip007.avi"},
      // The size-limited count is only a bound.
      {kSplitEveryMegabytes, 99, 3, "holiday_clip3.avi"},
  };
  for (const Case& c : cases) {
    SplitRequest r = Job("/in/holiday.mpg");
    r.split.mode = c.mode;
    EXPECT_EQ(NameOf(r, ".avi", "avi", c.index, c.count), out_ + c.expected);
  }
}

TEST_F(MakeClipPathTest, FolderOfTheSameNameIsTakenToo) {
  ASSERT_EQ(mkdir((out_ + "holiday_clip0.avi").c_str(), 0700), 0);
  EXPECT_EQ(NameOf(Job("/in/holiday.mpg"), ".avi", "mp4-generic", 0), out_ + "holiday_1_clip0.avi");
}

TEST_F(MakeClipPathTest, StemAndExtension) {
  struct Case {
    const char* source;
    const char* extname;
    const char* shortname;
    const char* expected;  // the name after the output folder
  };
  const Case cases[] = {
      {"/in/holiday.mpg", ".mp4", "psp-mp4", "holiday_clip0.mp4"},
      {"/in/holiday.mpg", "mp4", "psp-mp4", "holiday_clip0mp4"},  // appended as stored
      {"/in/holiday.mpg", "", "psp-mp4", "holiday_clip0"},
      {"/in/holiday.mpg", ".avi", "keep-original", "holiday_clip0.mpg"},
      {"/in/holiday.MPG", ".avi", "original", "holiday_clip0.MPG"},
      {"/in/holiday.mpg", ".avi", "Original", "holiday_clip0.avi"},  // marker is case-sensitive
      {"/in/my.holiday.mpg", ".avi", "original", "my.holiday_clip0.mpg"},
      // A copy ffmpeg cannot write in the source's own container goes into Matroska.
      {"/in.dir/holiday", ".avi", "original", "holiday_clip0.mkv"},
      {"/in/holiday.rmvb", ".avi", "original", "holiday_clip0.mkv"},
      {"/in/holiday.MTS", ".avi", "original", "holiday_clip0.MTS"},
      {"/in.dir/holiday", ".avi", "avi", "holiday_clip0.avi"},
      {"holiday.mpg", ".avi", "avi", "holiday_clip0.avi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(Job(c.source), c.extname, c.shortname, 0), out_ + c.expected)
        << c.source << " / " << c.shortname;
  }
}

TEST_F(MakeClipPathTest, LongPathIsNotCut) {
  // Only the file system may refuse a long name; the planner must not shorten it.
  SplitRequest r = Job("/in/" + std::string(250, 'h') + ".mpg");
  r.outputFolder = out_ + std::string(200, 'd') + "/";
  EXPECT_EQ(NameOf(r, ".avi", "avi", 0), r.outputFolder + std::string(250, 'h') + "_clip0.avi");
}

TEST_F(MakeClipPathTest, NumbersArePaddedToTheCountsWidthFromTenClipsOn) {
  struct Case {
    int mode;
    int clipCount;
    int clipIndex;
    const char* expected;
  };
  const Case cases[] = {
      {kSplitIntoClips, 9, 3, "holiday_clip3.avi"},
      {kSplitIntoClips, 10, 3, "holiday_clip03.avi"},
      {kSplitEverySeconds, 120, 7, "holiday_clip007.avi"},
      {kSplitEverySeconds, 120, 119, "holiday_clip119.avi"},
      {kSplitEveryMegabytes, 99, 3, "holiday_clip3.avi"},  // 99 is only a bound there
  };
  for (const Case& c : cases) {
    SplitRequest r = Job("/in/holiday.mpg");
    r.split.mode = c.mode;
    EXPECT_EQ(NameOf(r, ".avi", "avi", c.clipIndex, c.clipCount), out_ + c.expected)
        << c.clipCount << " clips, clip " << c.clipIndex;
  }
  // A taken first name moves the padded names to the next counter like the plain ones.
  MakeFile("holiday_clip00.avi");
  const SplitRequest r = Job("/in/holiday.mpg");
  EXPECT_EQ(NameOf(r, ".avi", "avi", 0, 12), out_ + "holiday_1_clip00.avi");
  EXPECT_EQ(NameOf(r, ".avi", "avi", 11, 12), out_ + "holiday_1_clip11.avi");
}

}  // namespace
}  // namespace quillet
