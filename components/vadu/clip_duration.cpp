// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_duration.h"

#include "av_owners.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace quillet::tools {
namespace {

// The first video stream that is not a cover picture; -1 for none.
int VideoStream(const AVFormatContext* in) {
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* st = in->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return static_cast<int>(i);
  }
  return -1;
}

// One picture's length in the stream's time base, from its stated rate; 0 when unknown.
std::int64_t PictureLength(const AVStream* st) {
  AVRational rate = st->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return av_rescale_q(1, av_inv_q(rate), st->time_base);
}

std::optional<double> DecodingSpan(AVFormatContext* in, int video) {
  PacketPtr pkt = NewPacket();
  const AVRational base = in->streams[video]->time_base;
  // FLV and ASF write no packet lengths: the last picture lasts one frame of the stated rate.
  const std::int64_t fallbackLength = PictureLength(in->streams[video]);
  // By the pictures' own times where every packet has one: Matroska stores no decoding
  // times, and those libavformat makes up for reordered pictures end the span early.
  std::optional<std::int64_t> first, firstShown;
  std::int64_t end = 0, endShown = 0;
  bool allShown = true;
  while (av_read_frame(in, pkt.get()) >= 0) {
    if (pkt->stream_index == video) {
      const std::int64_t length = pkt->duration > 0 ? pkt->duration : fallbackLength;
      if (pkt->dts != AV_NOPTS_VALUE) {
        if (!first || pkt->dts < *first) first = pkt->dts;
        end = std::max(end, pkt->dts + length);
      }
      if (pkt->pts != AV_NOPTS_VALUE) {
        if (!firstShown || pkt->pts < *firstShown) firstShown = pkt->pts;
        endShown = std::max(endShown, pkt->pts + length);
      } else {
        allShown = false;
      }
    }
    av_packet_unref(pkt.get());
  }
  if (allShown && firstShown && endShown > *firstShown) {
    return static_cast<double>(endShown - *firstShown) * av_q2d(base);
  }
  if (!first || end <= *first) return std::nullopt;
  return static_cast<double>(end - *first) * av_q2d(base);
}

// ASF states one playing time for every stream, the file's: the pictures may start later
// (behind the sound's encoder delay) and end sooner.
bool StatesFileTimeForStreams(const AVFormatContext* in) {
  return std::string_view(in->iformat->name) == "asf";
}

}  // namespace

double ReadClipDuration(const std::string& path, bool unindexedMpeg, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);  // the reason goes into `error`
  AVFormatContext* raw = nullptr;
  // A path that starts with '/' or "./" is never taken for a protocol.
  const std::string name = !path.empty() && path[0] == '/' ? path : "./" + path;
  int rc = avformat_open_input(&raw, name.c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = "cannot open " + path + ": " + AvError(rc);
    return -1.0;
  }
  InputPtr in(raw);
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
    error = "cannot read the streams of " + path + ": " + AvError(rc);
    return -1.0;
  }
  const int video = VideoStream(raw);
  if (video >= 0) {
    const AVStream* st = raw->streams[video];
    const bool stated = st->duration != AV_NOPTS_VALUE && st->duration > 0;
    // FLV states no time per stream, and the file's runs to the end of the sound, past the
    // last picture; ASF states only the file's; MPEG streams' cannot be trusted.
    if (!stated || unindexedMpeg || StatesFileTimeForStreams(raw)) {
      if (const auto span = DecodingSpan(raw, video)) return *span;
    }
    if (stated) return static_cast<double>(st->duration) * av_q2d(st->time_base);
  }
  if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
    return static_cast<double>(raw->duration) / AV_TIME_BASE;
  error = path + " states no playing time";
  return -1.0;
}

}  // namespace quillet::tools
