// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lists of segments to cut, read from and written to the formats other programs use:
//   CSV           start,end,name          (times in seconds or hh:mm:ss.fff; header optional)
//   label track   start<TAB>end<TAB>label (as sound editors export their labels)
//   chapter lines 00:00 Intro             (as video sites take them; each segment runs to the
//                                          next line's time, the last to the video's end)
// and written as a Matroska chapter file. A list is taken whole or not at all: a line out of
// the video, overlapping the one before or before it is refused with its line number.
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct Segment {
  double start = 0.0;
  double end = 0.0;
  std::string name;  // may be empty
};

enum class CutListFormat { kCsv, kLabelTrack, kChapterLines };

// Which format `text` is in, told by its content: tabs make a label track, a first field
// that is a time followed by a blank and a title makes chapter lines, commas make CSV.
CutListFormat DetectCutListFormat(std::string_view text);

// Reads every segment of `text` (format told by its content) for a video of `duration`
// seconds. False, with "line N: why" in `error` and `segments` untouched, for any line that
// cannot be read or does not fit.
bool ReadCutList(std::string_view text, double duration, std::vector<Segment>& segments,
                 std::string& error);

std::string WriteCutList(const std::vector<Segment>& segments, CutListFormat format);

// The segments as the chapters of a Matroska chapter file (mkvmerge --chapters).
std::string WriteMatroskaChapters(const std::vector<Segment>& segments);

}  // namespace quillet
