// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/packet_listing.h"

#include <cmath>

#include "media/av_log_capture.h"
#include "media/av_owners.h"
#include "media/media_probe.h"
#include "media/probe_fields.h"
#include "media/stoppable_input.h"
#include "platform/bounded_call.h"

namespace quillet::media {
namespace {

// Lists the packets of a stretch of a media file through libav, with times rounded the way ffprobe
// writes them. ListPacketsHere admits regular files and runs Read under a time limit; Read opens
// the file, picks the video stream, seeks, and collects packets until the span is used up. The
// shared `quit` flag ends the work early, and the caller's listing is replaced only after a
// complete reading.
std::optional<double> Seconds(std::int64_t ts, AVRational base) {
  if (ts == AV_NOPTS_VALUE) return std::nullopt;
  return AsFfprobeWrites(static_cast<double>(ts) * av_q2d(base));
}

// The microseconds ffprobe reads from a time written with six decimals.
std::int64_t Microseconds(double seconds) { return std::llround(AsFfprobeWrites(seconds) * 1e6); }

// `from` counts from the file's start time, while `span` counts from the first packet taken after
// the seek.
ListingEnd Read(const std::string& path, double from, double span, bool videoOnly,
                PacketListing& listing, std::string& error, const std::atomic<bool>& quit) {
  AvLogCapture quiet;  // the library's warnings on a damaged file are no lines on a terminal
  InputPtr input = OpenStoppableInput(path, quit, error);
  // An opening broken off by `quit` also yields no input, so the flag tells an interruption from a
  // file that cannot be opened.
  if (!input) return quit ? ListingEnd::kCutShort : ListingEnd::kCannotReadHere;
  AVFormatContext* raw = input.get();
  // The seek counts from the file's start; a file that states none has nothing to count from.
  if (raw->start_time == AV_NOPTS_VALUE) {
    error = "the file states no start time";
    return ListingEnd::kCannotReadHere;
  }
  listing = PacketListing{};
  listing.startTime = Seconds(raw->start_time, AV_TIME_BASE_Q);
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* st = raw->streams[i];
    // Cover art is stored as a video stream too; the attached-picture mark keeps it from being
    // chosen.
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      listing.videoStream = static_cast<int>(i);
      break;
    }
  }
  // A file without video is a successful reading with no packets.
  if (videoOnly && listing.videoStream < 0) return ListingEnd::kRead;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    if (videoOnly && static_cast<int>(i) != listing.videoStream) {
      // Lets the demuxer drop the other streams' packets; the loop below still checks the index.
      raw->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  // In microseconds: a start time of 1400000 and a `from` of 10 give 11400000.
  const std::int64_t target = raw->start_time + Microseconds(from);
  // Stream -1 makes the target count in AV_TIME_BASE units. The open bounds accept a landing point
  // on either side of it, such as an earlier key frame.
  if (const int rc = avformat_seek_file(raw, -1, -INT64_MAX, target, INT64_MAX, 0); rc < 0) {
    error = "cannot seek: " + AvError(rc);
    return ListingEnd::kCannotReadHere;
  }
  // The stretch ends where a packet's time passes the first stated one's by the span; a
  // packet without a time of its own carries the last one's.
  std::int64_t now = raw->start_time;
  std::optional<std::int64_t> end;
  PacketPtr packet = NewPacket();
  while (!quit && av_read_frame(raw, packet.get()) >= 0) {
    const int index = packet->stream_index;
    if (!videoOnly || index == listing.videoStream) {
      const AVRational base = raw->streams[index]->time_base;
      if (packet->pts != AV_NOPTS_VALUE) now = av_rescale_q(packet->pts, base, AV_TIME_BASE_Q);
      // Set once. If the seek lands at 8 s for a `from` of 10, a span of 5 ends at 13 s, not 15.
      if (!end) end = now + Microseconds(span);
      // The packet that reaches the end is not listed, so a span of 0 lists nothing.
      if (now >= *end) break;
      ListedPacket listed;
      listed.stream = index;
      listed.pts = Seconds(packet->pts, base);
      listed.dts = Seconds(packet->dts, base);
      // libav gives 0 for an unknown duration, which stays empty here.
      if (packet->duration > 0) listed.duration = Seconds(packet->duration, base);
      listed.bytes = packet->size;
      listed.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      listing.packets.push_back(listed);
    }
    av_packet_unref(packet.get());
  }
  return quit ? ListingEnd::kCutShort : ListingEnd::kRead;
}

// Carries the outcome, packets and reason out of the bounded call together.
struct Listed {
  ListingEnd end = ListingEnd::kCannotReadHere;
  PacketListing listing;
  std::string error;
};

}  // namespace

ListingEnd ListPacketsHere(const std::string& path, double from, double span, bool videoOnly,
                           PacketListing& listing, std::string& error,
                           std::chrono::milliseconds limit, const std::function<bool()>& stop) {
  if (!ReadableInProcess(path)) {
    error = "not a regular file";
    return ListingEnd::kCannotReadHere;
  }
  Listed listed;
  const platform::BoundedEnd end = platform::RunBoundedFor<Listed>(
      [path, from, span, videoOnly](const std::atomic<bool>& quit) {
        Listed read;
        read.end = Read(path, from, span, videoOnly, read.listing, read.error, quit);
        return read;
      },
      limit, stop, listed);
  if (end == platform::BoundedEnd::kNotStarted) return ListingEnd::kCannotReadHere;
  // Stopped or out of time: the caller's listing keeps what it held.
  if (end != platform::BoundedEnd::kDone) {
    error = end == platform::BoundedEnd::kStopped ? "stopped" : "past the time limit";
    return ListingEnd::kCutShort;
  }
  error = std::move(listed.error);
  // Packets gathered before an interruption are dropped, not passed on as if complete.
  if (listed.end == ListingEnd::kRead) listing = std::move(listed.listing);
  return listed.end;
}

}  // namespace quillet::media
