// SPDX-License-Identifier: GPL-3.0-or-later
#include "copied_clip_check.h"

#include "copy_source.h"
#include "seam_encoder.h"

namespace quillet::tools::copycut {

// Decodes the clip's pictures around its seams (all of them when it is short) and counts
// every packet: a clip that does not decode cleanly or holds other than `frames` pictures is
// no clip.
bool CheckClip(const std::string& path, std::int64_t frames, std::int64_t checkFirst,
               std::int64_t checkLastFrom, const CutCancelled& cancelled, std::string& error) {
  Source clip;
  if (!OpenSource(path, clip, error)) return false;
  CodecPtr decoder;
  const AVStream* st = clip.input->streams[clip.video];
  if (!OpenDecoder(st, decoder, error)) return false;
  PacketPtr pkt = NewPacket();
  FramePtr frame(av_frame_alloc());
  std::int64_t packets = 0, decoded = 0;
  bool fault = false;
  const auto drain = [&] {
    for (;;) {
      const int rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc < 0) {
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) fault = true;
        return;
      }
      if (FrameHasErrors(frame.get())) fault = true;
      ++decoded;
      av_frame_unref(frame.get());
    }
  };
  std::int64_t expectDecoded = 0;
  bool inSecond = false;
  while (av_read_frame(clip.input.get(), pkt.get()) >= 0) {
    if (cancelled()) return false;
    if (pkt->stream_index != clip.video) {
      av_packet_unref(pkt.get());
      continue;
    }
    // Pictures an edit list hides are decoded, never given out, and not the clip's own.
    const bool hidden = (pkt->flags & AV_PKT_FLAG_DISCARD) != 0;
    const std::int64_t n = packets;
    if (!hidden) ++packets;
    const bool feed = n < checkFirst || n >= checkLastFrom;
    if (n == checkFirst && checkFirst < checkLastFrom) {
      avcodec_send_packet(decoder.get(), nullptr);
      drain();
      avcodec_flush_buffers(decoder.get());
    }
    if (n == checkLastFrom && checkFirst < checkLastFrom) inSecond = true;
    if (feed) {
      if (!hidden) ++expectDecoded;
      if (avcodec_send_packet(decoder.get(), pkt.get()) < 0) fault = true;
      drain();
    }
    av_packet_unref(pkt.get());
  }
  (void)inSecond;
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  if (packets != frames) {
    error = "the written clip holds " + std::to_string(packets) + " pictures instead of " +
            std::to_string(frames);
    return false;
  }
  if (fault || decoded != expectDecoded) {
    error = "the written clip does not decode cleanly (" + std::to_string(decoded) + " of " +
            std::to_string(expectDecoded) + " pictures checked decoded)";
    return false;
  }
  return true;
}

}  // namespace quillet::tools::copycut
