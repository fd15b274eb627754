// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What vadu learns of a source (or a written clip) before and besides ffmpeg's run: its
// packets as ffprobe would list them, whether it is an MPEG stream without an index, where a seek
// in one must land, and how a time and a path travel on ffmpeg's command line.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "copy_size_fit.h"
#include "decode_points.h"
#include "tool_supervision.h"

namespace quillet::tools {

// Boundaries travel with six decimals; no two frames are this close.
inline constexpr double kFrameEdge = 1e-4;

// A time as it travels on ffmpeg's command line: six decimals.
std::string Seconds(double s);

// ffmpeg takes "name:rest" for a protocol and a leading '-' for an option; a path that starts
// with '/' or "./" is always a plain file.
std::string FilePath(const std::string& path);

// MPEG program and transport streams (.mpg, .vob, VCD .dat, .ts) carry no index, so ffmpeg
// seeks in them by searching for a nearby timestamp. Told by their first bytes, which is
// cheaper than asking ffprobe.
bool IsUnindexedMpeg(const std::string& path);

// The playing time of a written clip (negative when it cannot be read). Read in this process:
// an ffprobe run for it costs as much as the encode of a small clip.
double ProbeClipDuration(const std::string& path, std::ostream& log);

struct VideoPackets {
  bool hasOrigin = false;  // the file states its start, which the times count from
  std::vector<SourcePacket> packets;
};

// The video packets from `from` to just past `to`. Read here; by ffprobe where the library
// cannot read the file here. Nothing when neither can, or when stopped.
std::optional<VideoPackets> ReadVideoPackets(const std::string& video, double from, double to,
                                             const Watch& watch, std::ostream& log);
// The same as ffprobe lists them.
std::optional<VideoPackets> VideoPacketsByFfprobe(const std::string& video, double from,
                                                  double to, const Watch& watch,
                                                  std::ostream& log);

// In an unindexed MPEG ffmpeg's seek lands on the packet nearest the time, usually inside a
// group of pictures, and everything up to the next key frame is then thrown away: this finds
// the last key frame at or before `start` and returns a seek point just ahead of it. Nothing
// when none is found in the ten seconds before `start`.
std::optional<double> KeyFrameSeekPoint(const std::string& video, double start, const Watch& watch,
                                        std::ostream& log);

// Every stream's packets from `from` for `span` seconds, read as ReadVideoPackets reads.
std::optional<std::vector<StreamPacket>> ReadStreamPackets(const std::string& video, double from,
                                                           double span, const Watch& watch,
                                                           std::ostream& log);
std::optional<std::vector<StreamPacket>> StreamPacketsByFfprobe(const std::string& video,
                                                                double from, double span,
                                                                const Watch& watch,
                                                                std::ostream& log);

}  // namespace quillet::tools
