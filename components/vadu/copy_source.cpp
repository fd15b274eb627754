// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_source.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace quillet::tools::copycut {
namespace {

// Reading goes on from the key frame at or before `ts` (the video's time base), or from the
// file's start. False when the demuxer can go to neither: reading on from where it stands
// would cut the wrong pictures.
[[nodiscard]] bool SeekInput(Source& source, std::int64_t ts) {
  AVFormatContext* in = source.input.get();
  if (ts > source.origin && av_seek_frame(in, source.video, ts, AVSEEK_FLAG_BACKWARD) >= 0)
    return true;
  // MPEG program and transport streams have no header, and their clock may jump or wrap
  // round inside the file, which leads a search by time astray: their start is byte 0.
  if ((in->iformat->flags & AVFMT_TS_DISCONT) != 0 &&
      av_seek_frame(in, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
    return true;
  // The file's own start, which need not be 0.
  const std::int64_t fileStart = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time;
  if (avformat_seek_file(in, -1, std::numeric_limits<std::int64_t>::min(), fileStart, fileStart,
                         0) >= 0)
    return true;
  // A demuxer without an index (FLV) refuses a seek before a stream's first entry, but takes
  // one to the stream that starts first, at its own start.
  std::vector<const AVStream*> streams;
  for (unsigned i = 0; i < in->nb_streams; ++i) streams.push_back(in->streams[i]);
  const auto startOf = [](const AVStream* s) {
    return s->start_time == AV_NOPTS_VALUE
               ? 0.0
               : static_cast<double>(s->start_time) * av_q2d(s->time_base);
  };
  std::stable_sort(streams.begin(), streams.end(),
                   [&](const AVStream* a, const AVStream* b) { return startOf(a) < startOf(b); });
  for (const AVStream* s : streams) {
    const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    if (av_seek_frame(in, s->index, start, AVSEEK_FLAG_BACKWARD) >= 0) return true;
  }
  return false;
}

}  // namespace

int ReadPacket(Source& source, AVPacket* pkt) {
  return source.unpacked ? source.unpacked->Read(pkt) : av_read_frame(source.input.get(), pkt);
}

bool OpenSource(const std::string& path, Source& source, std::string& error) {
  AVFormatContext* raw = nullptr;
  // A path that starts with '/' or "./" is never taken for a protocol.
  const std::string name = !path.empty() && path[0] == '/' ? path : "./" + path;
  int rc = avformat_open_input(&raw, name.c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = "cannot open " + path + ": " + AvError(rc);
    return false;
  }
  source.input.reset(raw);
  // MPEG program streams leave the time out of some packets; the demuxer can fill it in.
  raw->flags |= AVFMT_FLAG_GENPTS;
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
    error = "cannot read the streams of " + path + ": " + AvError(rc);
    return false;
  }
  source.video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* st = raw->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) source.audio.push_back(static_cast<int>(i));
    if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      source.subtitles.push_back(static_cast<int>(i));
    }
    if (st->codecpar->codec_type == AVMEDIA_TYPE_ATTACHMENT) {
      source.attachments.push_back(static_cast<int>(i));
    }
  }
  if (source.video < 0) {
    error = "the input has no video stream";
    return false;
  }
  const AVStream* v = raw->streams[source.video];
  if (v->disposition & AV_DISPOSITION_ATTACHED_PIC) {
    error = "the input's only picture is a cover image";
    return false;
  }
  if (UnpackedReader::Needed(raw, source.video)) {
    source.unpacked = std::make_unique<UnpackedReader>();
    if (!source.unpacked->Open(raw, source.video, error)) return false;
  }
  source.videoBase = v->time_base;
  source.origin = raw->start_time == AV_NOPTS_VALUE
                      ? 0
                      : av_rescale_q(raw->start_time, AV_TIME_BASE_Q, source.videoBase);
  return true;
}

// The same, and packed pictures read before the seek are dropped.
[[nodiscard]] bool SeekTo(Source& source, std::int64_t ts) {
  if (!SeekInput(source, ts)) return false;
  if (source.unpacked) source.unpacked->Reset();
  return true;
}

}  // namespace quillet::tools::copycut
