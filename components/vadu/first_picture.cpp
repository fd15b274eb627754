// SPDX-License-Identifier: GPL-3.0-or-later
#include "first_picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "av_log_capture.h"
#include "av_owners.h"
#include "decode_points.h"

namespace quillet::tools {
namespace {

// A time as it travels on ffmpeg's command line ("%.6f") and as ffmpeg reads it back.
std::int64_t CommandLineMicroseconds(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return std::llround(std::strtod(text, nullptr) * 1e6);
}

// The time base as ffmpeg's input listing rounds it ("29.97 tbn", "90k tbn"), which is what
// the clip's length is counted in when ffmpeg looks.
double ListedTicksPerSecond(AVRational base) {
  const double ticks = 1.0 / av_q2d(base);
  const long long hundredths = std::llrint(ticks * 100);
  char text[40];
  if (hundredths == 0) {
    std::snprintf(text, sizeof text, "%1.4f", ticks);
  } else if (hundredths % 100) {
    std::snprintf(text, sizeof text, "%3.2f", ticks);
  } else if (hundredths % (100 * 1000)) {
    std::snprintf(text, sizeof text, "%1.0f", ticks);
  } else {
    std::snprintf(text, sizeof text, "%1.0f", ticks / 1000);
    return std::strtod(text, nullptr) * 1000.0;
  }
  return std::strtod(text, nullptr);
}

bool Complained(const AvLogCapture& messages) {
  if (messages.Any(AV_LOG_WARNING)) return true;
  for (const AvLogLine& line : messages.Lines()) {
    if (IsDecodeComplaint(line.text)) return true;
  }
  return false;
}

}  // namespace

FirstPicture FindFirstPictureHere(const std::string& video, double from, double seek,
                                  double latest, const std::function<bool()>& stopped) {
  FirstPicture none;
  AvLogCapture messages;
  const std::string name = !video.empty() && video[0] == '/' ? video : "./" + video;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "scan_all_pmts", "1", 0);
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) {
    av_dict_free(&options);
    return none;
  }
  // Stop reaches the reading of the streams' parameters as well.
  raw->interrupt_callback = {
      [](void* stop) { return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0; },
      const_cast<std::function<bool()>*>(&stopped)};
  const int opened = avformat_open_input(&raw, name.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return none;
  InputPtr input(raw);
  // Transport and program streams: ffmpeg mends their timestamps in ways of its own. Known
  // from the container alone, before the costly reading of the streams' parameters.
  if (raw->iformat->flags & (AVFMT_TS_DISCONT | AVFMT_NOTIMESTAMPS)) return none;
  if (avformat_find_stream_info(raw, nullptr) < 0) return none;

  // ffmpeg's 0:v:0, unless it is a cover picture.
  int videoIndex = -1;
  bool anyDelay = false;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* st = raw->streams[i];
    anyDelay = anyDelay || st->codecpar->video_delay > 0;
    if (videoIndex < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      videoIndex = static_cast<int>(i);
    }
  }
  if (videoIndex < 0) return none;
  AVStream* st = raw->streams[videoIndex];
  // Timestamps that wrap around are mended by ffmpeg as well.
  if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->pts_wrap_bits < 64) return none;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    if (static_cast<int>(i) != videoIndex) raw->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVRational base = st->time_base;
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (codec == nullptr) return none;
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), st->codecpar) < 0) return none;
  decoder->pkt_timebase = base;
  decoder->thread_count = 1;  // the look's -threads 1
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return none;

  // -copyts -start_at_zero: times count from the file's start.
  const std::int64_t origin = raw->start_time != AV_NOPTS_VALUE ? raw->start_time : 0;
  const std::int64_t shift = av_rescale_q(-origin, AV_TIME_BASE_Q, base);
  std::int64_t trimFrom = AV_NOPTS_VALUE;
  if (seek > 0.0) {
    // ffmpeg's -ss: from the file's start, a little earlier where pictures are reordered,
    // onto the key frame at or before; then everything before the asked time is trimmed.
    const std::int64_t asked = CommandLineMicroseconds(seek);
    std::int64_t target = asked + origin;
    if (!(raw->iformat->flags & AVFMT_SEEK_TO_PTS) && anyDelay) target -= 3 * AV_TIME_BASE / 23;
    if (avformat_seek_file(raw, -1, INT64_MIN, target, target, 0) < 0) return none;
    trimFrom = av_rescale_q(asked, AV_TIME_BASE_Q, base);
  }
  // select='gte(t,FROM)' reads FROM from the same six decimals.
  const double selectFrom = static_cast<double>(CommandLineMicroseconds(from)) / 1e6;

  PacketPtr packet = NewPacket();
  FramePtr frame(av_frame_alloc());
  if (!packet || !frame) return none;
  FirstPicture found;
  found.tickRate = ListedTicksPerSecond(base);
  std::int64_t previous = AV_NOPTS_VALUE;
  // 1: found, -1: not answerable here, 0: go on.
  const auto judge = [&]() -> int {
    for (;;) {
      const int rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
      if (rc < 0) return -1;
      const std::int64_t pts = frame->pts;
      const bool plain = pts != AV_NOPTS_VALUE && frame->best_effort_timestamp == pts &&
                         (previous == AV_NOPTS_VALUE || pts > previous);
      av_frame_unref(frame.get());
      if (!plain) return -1;
      previous = pts;
      if (trimFrom != AV_NOPTS_VALUE && pts < trimFrom) continue;
      if (static_cast<double>(pts) * av_q2d(base) < selectFrom) continue;
      const std::int64_t microseconds = av_rescale_q(pts, base, AV_TIME_BASE_Q);
      found.time = static_cast<double>(microseconds) / 1e6;
      return 1;
    }
  };
  int state = 0;
  while (state == 0 && !stopped()) {
    const int read = av_read_frame(raw, packet.get());
    if (read == AVERROR_EOF) {
      if (avcodec_send_packet(decoder.get(), nullptr) < 0) return none;
      state = judge();
      break;
    }
    if (read < 0) return none;
    if (packet->stream_index != videoIndex) {
      av_packet_unref(packet.get());
      continue;
    }
    // ffmpeg hands the decoder a decoding time of its own making; while the pictures' own
    // times rise, the decoder's best guess of a picture's time is that time whatever it is.
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
    const int sent = avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    if (sent < 0) return none;
    state = judge();
  }
  if (state != 1 || stopped() || Complained(messages)) return none;
  if (*found.time - from > latest) return none;
  found.answered = true;
  return found;
}

std::optional<double> FirstPictureTimeAtOrAfter(const std::string& video, double from,
                                                const std::function<bool()>& stopped) {
  const std::string name = !video.empty() && video[0] == '/' ? video : "./" + video;
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return std::nullopt;
  raw->interrupt_callback = {
      [](void* stop) { return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0; },
      const_cast<std::function<bool()>*>(&stopped)};
  if (avformat_open_input(&raw, name.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  InputPtr input(raw);
  if (raw->iformat->flags & (AVFMT_TS_DISCONT | AVFMT_NOTIMESTAMPS)) return std::nullopt;
  if (avformat_find_stream_info(raw, nullptr) < 0) return std::nullopt;
  int videoIndex = -1;
  for (unsigned i = 0; i < raw->nb_streams && videoIndex < 0; ++i) {
    if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      videoIndex = static_cast<int>(i);
  }
  if (videoIndex < 0) return std::nullopt;
  AVStream* st = raw->streams[videoIndex];
  if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->pts_wrap_bits < 64)
    return std::nullopt;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    if (static_cast<int>(i) != videoIndex) raw->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVRational base = st->time_base;
  const std::int64_t origin = raw->start_time != AV_NOPTS_VALUE ? raw->start_time : 0;
  const std::int64_t asked = CommandLineMicroseconds(from);
  // Onto the key frame at or before, from where every later picture's packet follows.
  const std::int64_t target = asked + origin;
  if (avformat_seek_file(raw, -1, INT64_MIN, target, target, 0) < 0) return std::nullopt;
  const std::int64_t fromTicks = av_rescale_q(asked + origin, AV_TIME_BASE_Q, base);
  PacketPtr packet = NewPacket();
  if (!packet) return std::nullopt;
  std::optional<std::int64_t> first;
  while (!stopped() && av_read_frame(raw, packet.get()) >= 0) {
    const bool ours = packet->stream_index == videoIndex;
    const std::int64_t pts = packet->pts, dts = packet->dts;
    av_packet_unref(packet.get());
    if (!ours) continue;
    if (pts == AV_NOPTS_VALUE || dts == AV_NOPTS_VALUE) return std::nullopt;
    // A packet decoded later shows its picture no earlier than it is decoded.
    if (first && dts >= *first) break;
    if (pts >= fromTicks && (!first || pts < *first)) first = pts;
  }
  if (!first || stopped()) return std::nullopt;
  return static_cast<double>(av_rescale_q(*first, base, AV_TIME_BASE_Q) - origin) / 1e6;
}

}  // namespace quillet::tools
