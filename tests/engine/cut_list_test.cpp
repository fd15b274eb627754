// SPDX-License-Identifier: GPL-3.0-or-later
// Cut lists as other programs write them: read whole or refused with the line at fault, and
// written back so that reading gives the same segments.
#include "engine/cut_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// Length of the video in seconds, passed to each ReadCutList call here. It is the end given to the
// last chapter line, and the limit that the segment ending at 4100 breaks.
constexpr double kDuration = 4000.0;

// Flattens segments to one string, so that a failed comparison prints readable times and names.
std::string Shown(const std::vector<Segment>& segments) {
  std::string text;
  for (const Segment& s : segments) {
    // std::to_string writes six decimals, so times that differ by less than about a microsecond
    // compare equal and rounding in the parser does no harm.
    text += std::to_string(s.start) + "-" + std::to_string(s.end) + "=" + s.name + ";";
  }
  return text;
}

// The format is never passed to ReadCutList: the text alone has to tell it. Clock times are turned
// into seconds, so 1:02:03 becomes 3600 + 120 + 3 = 3723.
TEST(CutListTest, ReadsEachFormatToldByItsContent) {
  struct Case {
    const char* what;
    std::string text;
    CutListFormat format;
    std::vector<Segment> segments;
  };
  const Case cases[] = {
      {"CSV with a header, seconds and clock times",
       "start,end,name\n12.5,20,Intro\n00:01:00.250,1:05,\"Part 2, the rest\"\n",
       CutListFormat::kCsv,
       {{12.5, 20, "Intro"}, {60.25, 65, "Part 2, the rest"}}},
      {"CSV without a header or names, CRLF and a comment",
       "# my cuts\r\n1,2\r\n3,4\r\n", CutListFormat::kCsv, {{1, 2, ""}, {3, 4, ""}}},
      {"a sound editor's label track with a frequency line",
       "1.500000\t2.250000\tverse\n\\\t100.0\t2000.0\n3.000000\t4.000000\tchorus\n",
       CutListFormat::kLabelTrack,
       {{1.5, 2.25, "verse"}, {3, 4, "chorus"}}},
      {"chapter lines: each runs to the next, the last to the end",
       "00:00 Intro\n1:02 - Part 1\n1:02:03 Part 2\n", CutListFormat::kChapterLines,
       {{0, 62, "Intro"}, {62, 3723, "Part 1"}, {3723, kDuration, "Part 2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DetectCutListFormat(c.text), c.format);
    std::vector<Segment> segments;
    std::string error;
    // ASSERT stops the test here, since comparing segments after a failed read would only add
    // noise.
    ASSERT_TRUE(ReadCutList(c.text, kDuration, segments, error)) << error;
    EXPECT_EQ(Shown(segments), Shown(c.segments));
  }
}

// Line numbers count from 1 and include blank lines: in the first case the bad start is on the
// third line although it is the second entry.
TEST(CutListTest, ABadLineIsRefusedWithItsNumberAndNothingIsTaken) {
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"1,2,a\n\n3,x,b\n", "line 3: not start, end and a name"},
      {"1,2,a\n5,4,b\n", "line 2: its end 4.000 s does not come after its start 5.000 s"},
      {"1,2,a\n3900,4100,b\n", "line 2: it ends at 4100.000 s, after the video's end"},
      {"1,5,a\n4,6,b\n", "line 2: it overlaps line 1, which ends at 5.000 s"},
      {"10,12,a\n1,2,b\n", "line 2: it starts before line 1"},
      {"0:00 Intro\n0:30 Next\nno time here\n", "line 3: not a time and a title"},
      {"1:00 Late\n0:10 Early\n", "line 2: it starts before line 1"},
      {"1.0\t2.0\tok\n3.0\tlater\n", "line 2: not start, end and a name"},
      {"start,end,name\n", "the list holds no segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with a segment already in the list, so a reader that cleared or partly filled its
    // output before failing would be caught.
    std::vector<Segment> segments = {{7, 8, "kept"}};
    std::string error;
    EXPECT_FALSE(ReadCutList(c.text, kDuration, segments, error));
    // rfind with position 0 matches only at the start, so the message may go on after the expected
    // words.
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_EQ(Shown(segments), Shown({{7, 8, "kept"}}));
  }
}

// Chapter lines hold no end times, so these segments touch each other and the last one ends at
// kDuration; a gap would not survive that format. The name with quotes and a comma tests CSV
// quoting, and 125.042 needs milliseconds to be written.
TEST(CutListTest, EachFormatRoundTrips) {
  const std::vector<Segment> segments = {
      {0.0, 61.5, "Intro"}, {61.5, 125.042, "Part \"two\", long"}, {125.042, kDuration, "End"}};
  for (CutListFormat format :
       {CutListFormat::kCsv, CutListFormat::kLabelTrack, CutListFormat::kChapterLines}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string text = WriteCutList(segments, format);
    // Reading relies on detection, so the writer's output must be recognised as the format it was
    // asked for.
    EXPECT_EQ(DetectCutListFormat(text), format) << text;
    std::vector<Segment> back;
    std::string error;
    ASSERT_TRUE(ReadCutList(text, kDuration, back, error)) << error << "\n" << text;
    EXPECT_EQ(Shown(back), Shown(segments)) << text;
  }
}

TEST(CutListTest, MatroskaChaptersHoldEverySegmentEscaped) {
  // 3723.25 s is 1 h 2 min 3.25 s, which has to appear with nine decimals. The second segment has
  // no name, and so tests the numbered title.
  const std::string xml = WriteMatroskaChapters({{1.5, 3723.25, "Tom & Jerry <1>"}, {4000, 4001, ""}});
  EXPECT_NE(xml.find("<ChapterTimeStart>00:00:01.500000000</ChapterTimeStart>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<ChapterTimeEnd>01:02:03.250000000</ChapterTimeEnd>"), std::string::npos);
  EXPECT_NE(xml.find("<ChapterString>Tom &amp; Jerry &lt;1&gt;</ChapterString>"),
            std::string::npos);
  // The number in the made-up title counts from 1 by position in the list.
  EXPECT_NE(xml.find("<ChapterString>Segment 2</ChapterString>"), std::string::npos);
}

}  // namespace
}  // namespace quillet
