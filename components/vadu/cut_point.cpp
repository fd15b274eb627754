// SPDX-License-Identifier: GPL-3.0-or-later
#include "cut_point.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "av_log_capture.h"
#include "av_owners.h"
#include "nal_units.h"

namespace quillet::tools {
namespace {

// The recovery point's frame count in an H.264 SEI unit, when it carries one.
std::optional<std::uint32_t> RecoveryFrames(Bytes unit) {
  const std::vector<std::uint8_t> sei = Payload(unit, 1, 4096);
  std::size_t i = 0;
  while (i < sei.size() && sei[i] != 0x80) {  // the trailing bits end the messages
    std::uint32_t type = 0, size = 0;
    while (i < sei.size() && sei[i] == 0xff) type += sei[i++];
    if (i >= sei.size()) break;
    type += sei[i++];
    while (i < sei.size() && sei[i] == 0xff) size += sei[i++];
    if (i >= sei.size()) break;
    size += sei[i++];
    if (type == 6) {
      const std::vector<std::uint8_t> body(sei.begin() + static_cast<long>(i), sei.end());
      BitReader bits(body);
      return bits.Ue();
    }
    i += size;
  }
  return std::nullopt;
}

StartMark H264Mark(const AVCodecParameters* par, const AVPacket* packet) {
  std::optional<std::uint32_t> recovery;
  std::optional<bool> intra;
  for (Bytes unit : NalUnits(par, packet)) {
    if (unit.empty()) continue;
    const int type = unit[0] & 0x1f;
    if (type == 5) return StartMark::kStarts;
    if (type == 6 && !recovery) recovery = RecoveryFrames(unit);
    if (type == 1 && !intra) {
      const std::vector<std::uint8_t> head = Payload(unit, 1, 16);
      BitReader bits(head);
      const auto firstMacroblock = bits.Ue();
      const auto sliceType = bits.Ue();
      if (!firstMacroblock || !sliceType) return StartMark::kDecodeToTell;
      intra = *sliceType % 5 == 2 || *sliceType % 5 == 4;  // I or SI
    }
  }
  if (!intra) return StartMark::kDecodeToTell;  // no slice found: let the decoder say
  if (!*intra) return StartMark::kDoesNotStart;
  // A recovery point further on: the pictures come whole only after it (intra refresh).
  if (recovery && *recovery > 0) return StartMark::kDoesNotStart;
  // A recovery point of zero frames promises whole pictures, but the pictures after it may
  // still drop references to pictures before it (x264's open groups do), which a decoder that
  // starts there complains about: decoding decides.
  return StartMark::kDecodeToTell;
}

StartMark HevcMark(const AVCodecParameters* par, const AVPacket* packet) {
  for (Bytes unit : NalUnits(par, packet)) {
    if (unit.empty()) continue;
    const int type = (unit[0] >> 1) & 0x3f;
    if (type >= 32) continue;  // parameter sets, SEI and the like
    // BLA (16-18), IDR (19, 20), CRA (21): random access points.
    return type >= 16 && type <= 21 ? StartMark::kStarts : StartMark::kDecodeToTell;
  }
  return StartMark::kDecodeToTell;
}

bool Damaged(const AVFrame* frame) {
  return frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

}  // namespace

StartMark ReadStartMark(const AVCodecParameters* par, const AVPacket* packet) {
  if (par->codec_id == AV_CODEC_ID_H264) return H264Mark(par, packet);
  if (par->codec_id == AV_CODEC_ID_HEVC) return HevcMark(par, packet);
  return StartMark::kStarts;
}

bool DecodesOnItsOwn(const AVStream* stream, const std::vector<const AVPacket*>& packets) {
  if (packets.empty()) return false;
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return false;
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return false;
  decoder->pkt_timebase = stream->time_base;
  decoder->thread_count = 1;  // every picture out in turn, none held back by threads
  // Every picture comes out, recovered or not: the complaints judge them.
  decoder->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;

  // The complaints come at the error level, which must reach the capture.
  if (av_log_get_level() < AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  const AvLogCapture complaints;
  const std::int64_t first = packets.front()->pts;
  std::size_t expected = 0, shown = 0;
  for (const AVPacket* p : packets) {
    // Pictures an edit list hides are decoded but never given out.
    const bool hidden = (p->flags & AV_PKT_FLAG_DISCARD) != 0;
    if (!hidden && p->pts != AV_NOPTS_VALUE && p->pts >= first) ++expected;
  }
  FramePtr frame(av_frame_alloc());
  bool damaged = false;
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      const std::int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE || pts >= first) {
        ++shown;
        damaged = damaged || Damaged(frame.get());
      }
      av_frame_unref(frame.get());
    }
  };
  for (const AVPacket* p : packets) {
    if (avcodec_send_packet(decoder.get(), p) < 0) return false;
    receive();
  }
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  return !damaged && shown == expected && !complaints.Any(AV_LOG_ERROR);
}

}  // namespace quillet::tools
