// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_probes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "clip_duration.h"
#include "copy_size_fit.h"
#include "decode_points.h"
#include "media/packet_listing.h"

namespace quillet::tools {

std::string Seconds(double s) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

// ffmpeg takes "name:rest" for a protocol and a leading '-' for an option; a path that starts
// with '/' or "./" is always a plain file.
std::string FilePath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "./" + path;
}

// MPEG program and transport streams (.mpg, .vob, VCD .dat, .ts) carry no index, so ffmpeg
// seeks in them by searching for a nearby timestamp. Told by their first bytes, which is
// cheaper than asking ffprobe.
bool IsUnindexedMpeg(const std::string& path) {
  unsigned char head[1024] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got < 16) return false;
  const auto at = [&](std::size_t i) { return i < static_cast<std::size_t>(got) ? head[i] : -1; };
  const bool pack = at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0xBA;
  const bool videoCd = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "CDXA", 4) == 0;
  const bool transport = at(0) == 0x47 && at(188) == 0x47 && at(376) == 0x47;
  const bool timedTransport = at(4) == 0x47 && at(196) == 0x47 && at(388) == 0x47;
  return pack || videoCd || transport || timedTransport;
}

// The playing time of a written clip (negative when it cannot be read). Read in this process:
// an ffprobe run for it costs as much as the encode of a small clip.
double ProbeClipDuration(const std::string& path, std::ostream& log) {
  std::string error;
  const double seconds = ReadClipDuration(path, IsUnindexedMpeg(path), error);
  if (seconds < 0.0) log << "vadu: " << error << '\n';
  return seconds;
}

namespace {

double FromStart(const media::PacketListing& listing, double time) {
  return time - listing.startTime.value_or(0.0);
}

// The stretch read here; nothing when the library cannot read it here (ffprobe may).
std::optional<media::PacketListing> ListHere(const std::string& video, double from, double span,
                                             bool videoOnly, const Watch& watch,
                                             std::ostream& log, bool& cutShort) {
  media::PacketListing listing;
  std::string error;
  const media::ListingEnd end =
      media::ListPacketsHere(video, from, span, videoOnly, listing, error, kProbeTimeLimit,
                             [&watch] { return watch.Cancelled(); });
  cutShort = end == media::ListingEnd::kCutShort;
  if (end == media::ListingEnd::kRead) return listing;
  if (!cutShort) log << "vadu: reading the packets here: " << error << "; asking ffprobe\n";
  return std::nullopt;
}

}  // namespace

std::optional<VideoPackets> ReadVideoPackets(const std::string& video, double from, double to,
                                             const Watch& watch, std::ostream& log) {
  from = std::max(0.0, from);
  const double span = to - from + 0.5;
  bool cutShort = false;
  if (const auto listing = ListHere(video, from, span, true, watch, log, cutShort)) {
    VideoPackets read;
    read.hasOrigin = listing->startTime.has_value();
    for (const media::ListedPacket& p : listing->packets) {
      SourcePacket packet;
      if (p.pts) packet.pts = std::max(0.0, FromStart(*listing, *p.pts));
      if (p.dts) packet.dts = std::max(0.0, FromStart(*listing, *p.dts));
      packet.key = p.key;
      read.packets.push_back(packet);
    }
    return read;
  }
  if (cutShort) return std::nullopt;
  return VideoPacketsByFfprobe(video, from, to, watch, log);
}

std::optional<VideoPackets> VideoPacketsByFfprobe(const std::string& video, double from,
                                                  double to, const Watch& watch,
                                                  std::ostream& log) {
  from = std::max(0.0, from);
  const auto lines = RunProbe({"-select_streams", "v:0", "-read_intervals",
                               "+" + Seconds(from) + "%+" + Seconds(to - from + 0.5),
                               "-show_entries", "packet=pts_time,dts_time,flags:format=start_time",
                               "-of", "compact=p=1:nk=0", FilePath(video)},
                              watch, log);
  if (!lines) return std::nullopt;
  VideoPackets read;
  read.hasOrigin = std::any_of(lines->begin(), lines->end(), [](const std::string& line) {
    return line.rfind("format|", 0) == 0 && NumberAfter(line, "start_time=");
  });
  read.packets = ParsePacketLines(*lines);
  return read;
}

// In an unindexed MPEG ffmpeg's seek lands on the packet nearest the time, usually inside a
// group of pictures, and everything up to the next key frame is then thrown away (it cannot
// be decoded or copied alone): the clip would start late, by up to a group, and the pictures
// between two clips would be lost. This finds the last key frame at or before `start` and
// returns a seek point just ahead of it. Nothing when none is found in
// the ten seconds before `start` (the plain seek is used then).
std::optional<double> KeyFrameSeekPoint(const std::string& video, double start, const Watch& watch,
                                        std::ostream& log) {
  constexpr double kLookBack = 10.0;
  const auto read = ReadVideoPackets(video, start - kLookBack, start, watch, log);
  // Times count from the file's start; without it they mean nothing here.
  if (!read || !read->hasOrigin) return std::nullopt;
  const std::vector<SourcePacket>& packets = read->packets;
  const bool keyFound = std::any_of(packets.begin(), packets.end(), [&](const SourcePacket& p) {
    return p.key && p.pts >= 0.0 && p.pts <= start + kFrameEdge;
  });
  if (!keyFound) return std::nullopt;
  // The latest of them, just ahead of its decoding time, so the seek cannot land past it.
  return DecodePoints(packets, start).front();
}

std::optional<std::vector<StreamPacket>> ReadStreamPackets(const std::string& video, double from,
                                                           double span, const Watch& watch,
                                                           std::ostream& log) {
  from = std::max(0.0, from);
  bool cutShort = false;
  if (const auto listing = ListHere(video, from, span, false, watch, log, cutShort)) {
    std::vector<StreamPacket> packets;
    for (const media::ListedPacket& p : listing->packets) {
      const std::optional<double> at = p.pts ? p.pts : p.dts;
      if (!at || p.bytes < 0) continue;
      StreamPacket packet;
      packet.video = listing->videoStream >= 0 && p.stream == listing->videoStream;
      packet.key = packet.video && p.key;
      packet.time = FromStart(*listing, *at);
      if (!packet.video) packet.time += 0.5 * std::max(0.0, p.duration.value_or(0.0));
      packet.bytes = static_cast<std::uint64_t>(p.bytes);
      packets.push_back(packet);
    }
    return packets;
  }
  if (cutShort) return std::nullopt;
  return StreamPacketsByFfprobe(video, from, span, watch, log);
}

std::optional<std::vector<StreamPacket>> StreamPacketsByFfprobe(const std::string& video,
                                                                double from, double span,
                                                                const Watch& watch,
                                                                std::ostream& log) {
  from = std::max(0.0, from);
  const auto lines =
      RunProbe({"-read_intervals", "+" + Seconds(from) + "%+" + Seconds(span), "-show_entries",
                "packet=stream_index,pts_time,dts_time,duration_time,size,flags:"
                "stream=index,codec_type:stream_disposition=attached_pic:format=start_time",
                "-of", "compact=p=1:nk=0", FilePath(video)},
               watch, log);
  if (!lines) return std::nullopt;
  return ParseStreamPacketLines(*lines);
}

}  // namespace quillet::tools
