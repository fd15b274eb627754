// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a re-encode may start decoding so that a clip's first picture comes out whole, and
// how to tell from ffmpeg's complaints that it did not. Works from the video packets ffprobe
// lists before the clip.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::tools {

// The number after `key` in one of ffprobe's "key=value|key=value" lines, up to the next '|';
// nothing when it is missing or not a finite number.
std::optional<double> NumberAfter(std::string_view line, std::string_view key);

struct SourcePacket {
  double pts = -1.0;  // presentation time, seconds from the file's start; < 0: not stated
  double dts = -1.0;  // decoding time; < 0: not stated
  bool key = false;   // flagged as a key frame (a point a demuxer may seek to)
};

// Reads ffprobe's "-of compact=p=1:nk=0" lines of packet=pts_time,dts_time,flags and
// format=start_time. Times come out relative to start_time.
std::vector<SourcePacket> ParsePacketLines(const std::vector<std::string>& lines);

// Points to decode from for a clip starting at `start`, latest first: the flagged key frames
// at or before it (their decoding time less a little, as leading pictures decode before the
// key frame shows), and last 0, the file's very start.
std::vector<double> DecodePoints(const std::vector<SourcePacket>& packets, double start);

// A line of ffmpeg's error output that says a picture did not decode cleanly.
bool IsDecodeComplaint(std::string_view line);

}  // namespace quillet::tools
