// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/picture_count.h"

#include "media/av_owners.h"

namespace quillet::media {

namespace {

// The library's own complaints about a damaged file would only repeat the reason given.
class QuietLog {
 public:
  // The log level belongs to the whole process, so the one found here is kept and put back by the
  // destructor.
  QuietLog() : level_(av_log_get_level()) { av_log_set_level(AV_LOG_QUIET); }
  ~QuietLog() { av_log_set_level(level_); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  int level_;
};

}  // namespace

// Each packet of the chosen stream is sent and the decoder then drained, and a last empty packet
// brings out what it still holds; only then is the count complete. On false `pictures` may hold
// the part counted so far.
bool CountPictures(const std::string& path, std::int64_t& pictures, std::string& error) {
  pictures = 0;
  // Declared first, so it is destroyed last, and the decoder and the file close in silence too.
  const QuietLog quiet;
  AVFormatContext* opened = nullptr;
  if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0) {
    error = "cannot open it: " + AvError(code);
    return false;
  }
  const InputPtr input(opened);
  if (const int code = avformat_find_stream_info(input.get(), nullptr); code < 0) {
    error = "cannot read its streams: " + AvError(code);
    return false;
  }
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) {
    error = "it holds no video this program can decode";
    return false;
  }
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder ||
      avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    error = "its video decoder cannot be opened";
    return false;
  }
  PacketPtr packet = NewPacket();
  FramePtr frame(av_frame_alloc());
  if (!packet || !frame) {
    error = "out of memory";
    return false;
  }
  const auto receive = [&]() {
    int code = 0;
    while ((code = avcodec_receive_frame(decoder.get(), frame.get())) == 0) {
      ++pictures;
      av_frame_unref(frame.get());
    }
    // EAGAIN asks for more packets and AVERROR_EOF ends the drain after the flush, so neither is a
    // failure.
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF ? 0 : code;
  };
  int code = 0;
  while ((code = av_read_frame(input.get(), packet.get())) >= 0) {
    if (packet->stream_index == stream) {
      const int sent = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        error = "its video cannot be decoded: " + AvError(sent);
        return false;
      }
      if (const int got = receive(); got < 0) {
        error = "its video cannot be decoded: " + AvError(got);
        return false;
      }
    } else {
      av_packet_unref(packet.get());
    }
  }
  // The loop ends on any negative code; one other than end of file could leave the count too
  // short, so it fails.
  if (code != AVERROR_EOF) {
    error = "it cannot be read to its end: " + AvError(code);
    return false;
  }
  // A null packet starts the flush: pictures held back for reordering or by the decoder's delay
  // come out only now, and the count would miss them without it.
  avcodec_send_packet(decoder.get(), nullptr);
  if (const int got = receive(); got < 0) {
    error = "its video cannot be decoded: " + AvError(got);
    return false;
  }
  return true;
}

}  // namespace quillet::media
