// SPDX-License-Identifier: GPL-3.0-or-later
#include "seam_encoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace quillet::tools::copycut {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An encoder set up like the source: codec, profile, level, picture format, frame rate.
// No B-frames, so its packets come in showing order; its headers go in the stream.
bool OpenEncoder(const AVStream* st, const AVFrame* frame, CodecPtr& encoder, std::string& error) {
  const AVCodecParameters* par = st->codecpar;
  const char* name = par->codec_id == AV_CODEC_ID_H264         ? "libx264"
                     : par->codec_id == AV_CODEC_ID_HEVC       ? "libx265"
                     : par->codec_id == AV_CODEC_ID_MPEG2VIDEO ? "mpeg2video"
                     : par->codec_id == AV_CODEC_ID_VP9        ? "libvpx-vp9"
                                                               : "mpeg4";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    error = std::string("the encoder ") + name + " is not available";
    return false;
  }
  encoder.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = encoder.get();
  AVRational rate = st->r_frame_rate.num > 0 ? st->r_frame_rate : st->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
  c->width = frame->width;
  c->height = frame->height;
  c->pix_fmt = static_cast<AVPixelFormat>(frame->format);
  c->sample_aspect_ratio = frame->sample_aspect_ratio;
  c->framerate = rate;
  c->time_base = av_inv_q(rate);
  c->color_range = par->color_range;
  c->color_primaries = par->color_primaries;
  c->color_trc = par->color_trc;
  c->colorspace = par->color_space;
  c->chroma_sample_location = par->chroma_location;
  c->max_b_frames = 0;
  c->gop_size = 1 << 20;  // one key frame, the first
  c->thread_count = 0;
  AVDictionary* options = nullptr;
  const char* profile = avcodec_profile_name(par->codec_id, par->profile);
  const std::string profileName = profile ? Lower(profile) : "";
  if (par->codec_id == AV_CODEC_ID_H264) {
    static const std::pair<const char*, const char*> kProfiles[] = {
        {"baseline", "baseline"},
        {"constrained baseline", "baseline"},
        {"main", "main"},
        {"high", "high"},
        {"high 10", "high10"},
        {"high 4:2:2", "high422"},
        {"high 4:4:4 predictive", "high444"}};
    for (const auto& [from, to] : kProfiles) {
      if (profileName == from) av_dict_set(&options, "profile", to, 0);
    }
    if (par->level > 0) c->level = par->level;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "6", 0);
  } else if (par->codec_id == AV_CODEC_ID_HEVC) {
    if (profileName == "main") av_dict_set(&options, "profile", "main", 0);
    if (profileName == "main 10") av_dict_set(&options, "profile", "main10", 0);
    std::string params = "bframes=0:repeat-headers=1:log-level=error";
    if (par->level > 0) {
      // x265 holds the bit rate to the level's limit, and below level 3.1 that limit leaves no
      // room for a seam that matches the copied pictures.
      char level[16];
      std::snprintf(level, sizeof level, "%.1f", std::max(par->level, 93) / 30.0);
      params += std::string(":level-idc=") + level;
    }
    av_dict_set(&options, "x265-params", params.c_str(), 0);
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "3", 0);
  } else if (par->codec_id == AV_CODEC_ID_VP9) {
    // The source's profile follows from its picture format, which the encoder takes as it is.
    // No hidden reference pictures and no look-ahead: one packet a picture, each shown, in
    // order; a low constant quality keeps the seam as close to the source as its copied
    // pictures are.
    if (par->profile >= 0) c->profile = par->profile;
    av_dict_set(&options, "auto-alt-ref", "0", 0);
    av_dict_set(&options, "lag-in-frames", "0", 0);
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "5", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "crf", "4", 0);
    c->bit_rate = 0;
  } else {
    if (par->profile >= 0) c->profile = par->profile;
    if (par->level >= 0) c->level = par->level;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 1;
    c->qmin = 1;
    c->qmax = 2;
    // A decoder holds one picture back in a stream with B-frames; the seam must say the same,
    // or the change of delay shows a picture twice. Every picture is sent as I or P.
    if (par->video_delay > 0) c->max_b_frames = 1;
  }
  const int rc = avcodec_open2(c, codec, &options);
  av_dict_free(&options);
  if (rc < 0) {
    error = std::string("the encoder ") + name + " refused the source's settings: " + AvError(rc);
    return false;
  }
  return true;
}

// Decodes from the key frame at `from` through the packet at `feedEnd` (decoding order) and
// encodes the pictures shown at `wanted`. Their packets, in showing order, get the source's
// timestamps.
Outcome Reencode(Source& source, const Index& index, std::size_t from, std::size_t feedEnd,
                 const std::vector<std::int64_t>& wanted, std::vector<PacketPtr>& out,
                 const CutCancelled& cancelled, std::string& error) {
  out.clear();
  const AVStream* st = source.input->streams[source.video];
  CodecPtr decoder, encoder;
  // Seek ahead of the key frame; a seek that overshoots shows as a missing key frame and the
  // file is read from its start instead.
  bool found = false;
  for (int attempt = 0; attempt < 2 && !found; ++attempt) {
    if (!SeekTo(source, attempt == 0 ? index.packets[from].dts : index.seekTs)) {
      error = kCannotSeek;
      return Outcome::kFailed;
    }
    out.clear();
    encoder.reset();
    if (!OpenDecoder(st, decoder, error)) return Outcome::kFailed;
    bool reread = false;
    PacketPtr pkt = NewPacket();
    FramePtr frame(av_frame_alloc());
    std::size_t next = from;  // the index the next video packet must have
    std::size_t wantedDone = 0;
    bool flushed = false;
    Outcome fault = Outcome::kDone;
    const auto receive = [&]() -> bool {
      for (;;) {
        const int rc = avcodec_receive_frame(decoder.get(), frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
          fault = Outcome::kDecodeFault;
          return false;
        }
        const std::int64_t pts = frame->best_effort_timestamp;
        if (!std::binary_search(wanted.begin(), wanted.end(), pts)) {
          av_frame_unref(frame.get());
          continue;
        }
        if (FrameHasErrors(frame.get()) || pts != wanted[wantedDone]) {
          fault = Outcome::kDecodeFault;
          return false;
        }
        if (!encoder && !OpenEncoder(st, frame.get(), encoder, error)) {
          fault = Outcome::kFailed;
          return false;
        }
        frame->pts = static_cast<std::int64_t>(wantedDone);
        frame->pict_type = wantedDone == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_P;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0) {
          error = "the encoder refused a picture";
          fault = Outcome::kFailed;
          return false;
        }
        av_frame_unref(frame.get());
        ++wantedDone;
        for (;;) {
          PacketPtr enc = NewPacket();
          const int erc = avcodec_receive_packet(encoder.get(), enc.get());
          if (erc == AVERROR(EAGAIN) || erc == AVERROR_EOF) break;
          if (erc < 0) {
            error = "the encoder failed: " + AvError(erc);
            fault = Outcome::kFailed;
            return false;
          }
          out.push_back(std::move(enc));
        }
      }
    };
    while (next <= feedEnd) {
      if (cancelled()) return Outcome::kCancelled;
      const int rc = ReadPacket(source, pkt.get());
      if (rc < 0) break;
      // Pictures an edit list hides are decoded too: those after them refer to them.
      if (pkt->stream_index != source.video) {
        av_packet_unref(pkt.get());
        continue;
      }
      const VideoPacket& expect = index.packets[next];
      if (next == from && pkt->pts != expect.pts) {
        const std::int64_t dts = pkt->dts == AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        av_packet_unref(pkt.get());
        if (dts > std::max(expect.dts, expect.pts)) break;  // overshot
        continue;
      }
      if (pkt->pts != expect.pts) {
        av_packet_unref(pkt.get());
        if (attempt == 0) {
          reread = true;  // a seek of its own can read a stream differently: read as the scan did
          break;
        }
        error = "the video reads differently the second time";
        return Outcome::kFailed;
      }
      found = true;
      const int src = avcodec_send_packet(decoder.get(), pkt.get());
      av_packet_unref(pkt.get());
      if (src < 0 && src != AVERROR(EAGAIN)) return Outcome::kDecodeFault;
      if (!receive()) return fault;
      ++next;
    }
    if (reread) {
      found = false;
      continue;
    }
    if (!found) continue;
    avcodec_send_packet(decoder.get(), nullptr);
    flushed = true;
    if (!receive()) return fault;
    if (wantedDone != wanted.size()) return Outcome::kDecodeFault;
    if (!encoder) return Outcome::kDecodeFault;
    avcodec_send_frame(encoder.get(), nullptr);
    for (;;) {
      PacketPtr enc = NewPacket();
      const int erc = avcodec_receive_packet(encoder.get(), enc.get());
      if (erc == AVERROR_EOF || erc == AVERROR(EAGAIN)) break;
      if (erc < 0) {
        error = "the encoder failed: " + AvError(erc);
        return Outcome::kFailed;
      }
      out.push_back(std::move(enc));
    }
    (void)flushed;
  }
  if (!found) {
    error = "the key frame to decode from was not found again";
    return Outcome::kFailed;
  }
  if (out.size() != wanted.size()) {
    error = "the encoder gave " + std::to_string(out.size()) + " pictures for " +
            std::to_string(wanted.size());
    return Outcome::kFailed;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i]->pts = wanted[i];
    out[i]->dts = wanted[i];
    out[i]->duration = 0;
    out[i]->time_base = source.videoBase;
  }
  return Outcome::kDone;
}

}  // namespace

bool ExactCodec(AVCodecID id) {
  return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_MPEG2VIDEO ||
         id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_VP9;
}

bool OpenDecoder(const AVStream* st, CodecPtr& decoder, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    error = "no decoder for the video";
    return false;
  }
  decoder.reset(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(decoder.get(), st->codecpar);
  decoder->pkt_timebase = st->time_base;
  decoder->thread_count = 0;
  const int rc = avcodec_open2(decoder.get(), codec, nullptr);
  if (rc < 0) {
    error = "cannot open the video decoder: " + AvError(rc);
    return false;
  }
  return true;
}

bool FrameHasErrors(const AVFrame* frame) {
  return frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

// Encodes `wanted` again, decoding from the latest key frame that gives clean pictures: a key
// frame flagged in the file may not decode on its own, and then an earlier one is tried.
Outcome ReencodeFromCleanPoint(Source& source, const Index& index,
                               const std::vector<std::int64_t>& wanted, std::vector<PacketPtr>& out,
                               const CutCancelled& cancelled, std::string& error) {
  std::size_t feedEnd = 0;
  for (std::size_t i = 0; i < index.packets.size(); ++i) {
    if (std::binary_search(wanted.begin(), wanted.end(), index.packets[i].pts)) feedEnd = i;
  }
  std::vector<std::size_t> starts;
  for (auto g = index.groups.rbegin(); g != index.groups.rend(); ++g) {
    if (g->first <= feedEnd && index.packets[g->first].pts <= wanted.front())
      starts.push_back(g->first);
  }
  constexpr std::size_t kTries = 4;
  for (std::size_t t = 0; t < starts.size() && t < kTries; ++t) {
    const Outcome o = Reencode(source, index, starts[t], feedEnd, wanted, out, cancelled, error);
    if (o != Outcome::kDecodeFault) return o;
  }
  error = "the pictures at the clip's seams do not decode cleanly from any key frame before them";
  return Outcome::kDecodeFault;
}

}  // namespace quillet::tools::copycut
