#pragma once
// Which source frames one re-encoded clip holds, and where decoding may start so that its
// first frame comes out whole. Works from the video packets ffprobe lists around the clip.
#include <string>
#include <string_view>
#include <vector>

namespace quillet::tools {

struct SourcePacket {
  double pts = -1.0;  // presentation time, seconds from the file's start; < 0: not stated
  double dts = -1.0;  // decoding time; < 0: not stated
  bool key = false;   // flagged as a key frame (a point a demuxer may seek to)
};

// Reads ffprobe's "-of compact=p=1:nk=0" lines of packet=pts_time,dts_time,flags and
// format=start_time. Times come out relative to start_time.
std::vector<SourcePacket> ParsePacketLines(const std::vector<std::string>& lines);

// A frame belongs to a clip [start, end) when start - kFrameEdge <= its time < end - kFrameEdge:
// boundaries travel with six decimals, frame times are never this close together.
inline constexpr double kFrameEdge = 1e-4;

struct FrameWindow {
  double firstFrame = 0.0;  // time of the clip's first frame (the start when not known)
  bool firstKnown = false;  // the packets gave it
  double endFrame = 0.0;    // time of the first frame after the clip (the end when not known)
  int frameCount = -1;      // frames in the clip; -1 when the packets do not tell
  // Points to decode from, latest first: the key frames at or before the first frame (their
  // decoding time less a little), then 0 for the very start.
  std::vector<double> decodeFrom;
};

// `packets` must cover from well before `start` to past `end`; `end` <= `start` means the
// clip's end is not known (it stops at a size), and no frames are counted then.
FrameWindow PlanFrameWindow(const std::vector<SourcePacket>& packets, double start, double end);

// A line of ffmpeg's error output that says a picture did not decode cleanly.
bool IsDecodeComplaint(std::string_view line);

}  // namespace quillet::tools
