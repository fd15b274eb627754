// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lossless clip of at most N bytes: which key frame it ends on. The sizes of the source's
// packets (every stream) tell how much a clip from its first key frame to each later key frame
// carries; a guess at the container's own bytes on top picks the last key frame that fits.
// The clip is then cut for real, and the written size corrects the guess: a clip over the
// limit steps back a key frame, one well under it tries the next.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet::tools {

struct StreamPacket {
  bool video = false;     // a picture of the stream the cut follows
  bool key = false;       // flagged as a key frame
  double time = 0.0;      // seconds from the file's start: a picture's showing time, or the
                          // middle of any other packet (where a copy puts it)
  std::uint64_t bytes = 0;
};

// Reads ffprobe's "-of compact=p=1:nk=0" lines of
// packet=stream_index,pts_time,dts_time,duration_time,size,flags, stream=index,codec_type,
// stream_disposition=attached_pic and format=start_time. The cut follows the first video
// stream that is not a cover picture. Times come out relative to start_time.
std::vector<StreamPacket> ParseStreamPacketLines(const std::vector<std::string>& lines);

struct SizeFitRequest {
  double start = 0.0;           // where the clip may begin (it begins on the next key frame)
  double remaining = 0.0;       // seconds of the range left from start
  std::uint64_t limitBytes = 0;
  std::string muxer;            // libavformat's name of the output container
  // The packets reach past the range's end (or the file's end): the last clip can be judged.
  bool packetsReachEnd = false;
};

// Whether the packets read so far decide the clip: they pass the range's end, or hold more
// than the limit after the clip's first key frame.
bool PacketsSuffice(const SizeFitRequest& request, const std::vector<StreamPacket>& packets);

// One real cut, written to a scratch file.
struct FitTrial {
  bool ok = false;
  bool cancelled = false;
  bool noKeyFrameInRange = false;  // no clean key frame to start or end on
  bool undecodable = false;        // cut, but its pictures do not decode cleanly
  std::string error;
  double firstSeconds = 0.0;  // the source time of the clip's first picture
  double endSeconds = 0.0;    // the source time just after the clip's last picture
  std::uint64_t bytes = 0;    // the written size
};
// Cuts from the request's start: to the range's end (`toEnd`, the last clip) or to the last
// clean key frame at or before start + length.
using FitCut = std::function<FitTrial(double length, bool toEnd)>;
// Keeps the trial just cut as the clip; false when it cannot be put in place.
using FitKeep = std::function<bool(std::string& error)>;

struct SizeFitOutcome {
  enum Kind { kDone, kUnreadable, kFailed, kCancelled };
  Kind kind = kFailed;
  double firstSeconds = 0.0;  // where the clip's first picture lies in the source
  double endSeconds = 0.0;    // where the next clip begins
  bool reachedEnd = false;  // the clip holds the rest of the range
  int cuts = 0;
  std::string error;
};

// kUnreadable: the first cut failed for a reason of the input itself (a container the
// frame-level cut cannot read); nothing was kept.
SizeFitOutcome FitCopyToSize(const SizeFitRequest& request,
                             const std::vector<StreamPacket>& packets, const FitCut& cut,
                             const FitKeep& keep);

}  // namespace quillet::tools
