// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/timeline_strip.h"

#include "media/av_owners.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace quillet::media {
namespace {

// Makes a strip in up to three passes, each opening the file anew: MakeTimelineStrip learns the
// duration, MakePictures seeks to and decodes a key frame per stretch, and MakeSoundPeaks decodes
// sound into buckets. Both later passes divide the duration into stretches, so it must be above
// zero before they run. A missing video or sound stream leaves its part of the strip empty and is
// no failure. A stop is none either: the pass returns true with `stopped` set, which the caller
// must check.
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// A window this long is decoded for each stretch of the sound; a stretch not much longer is
// read whole instead.
constexpr double kSoundWindowSeconds = 0.2;

bool Stopped(const StripRequest& request) {
  return request.stopRequested && request.stopRequested();
}

// A missing timestamp becomes 0 rather than a huge negative time. In a 1/90000 time base, 225000
// gives 2.5 s; StreamTs goes the other way.
double Seconds(std::int64_t ts, AVRational base) {
  return ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts) * av_q2d(base);
}

std::int64_t StreamTs(double seconds, AVRational base) {
  return static_cast<std::int64_t>(std::llround(seconds / av_q2d(base)));
}

InputPtr OpenInput(const std::string& path, std::string& error) {
  AVFormatContext* raw = nullptr;
  if (const int code = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); code < 0) {
    error = "cannot open " + path + ": " + AvError(code);
    return nullptr;
  }
  // Owned only from here: avformat_open_input frees the context itself when it fails.
  InputPtr input(raw);
  if (const int code = avformat_find_stream_info(input.get(), nullptr); code < 0) {
    error = "cannot read " + path + ": " + AvError(code);
    return nullptr;
  }
  return input;
}

CodecPtr OpenDecoder(const AVStream* stream, bool keyFramesOnly) {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return nullptr;
  CodecPtr codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return nullptr;
  codec->pkt_timebase = stream->time_base;
  if (keyFramesOnly) {
    // A small picture needs no loop filter's finish, and only key frames decode alone.
    codec->skip_frame = AVDISCARD_NONKEY;
    codec->skip_loop_filter = AVDISCARD_ALL;
  }
  // This and the skip settings must be in place before avcodec_open2, which sets up the decoder's
  // threads.
  codec->thread_count = 1;  // one picture at a time: more threads only add delay
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;
  return codec;
}

// Keeps only `keep` of the file's streams, so the demuxer can skip the others' data.
void ReadOnly(AVFormatContext* input, int keep) {
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    input->streams[i]->discard = static_cast<int>(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
}

// The container's duration is in microseconds: 90500000 gives 90.5 s. When it is unknown the
// longest stream decides, and 0 means that none tells its length.
double FileDuration(const AVFormatContext* input) {
  if (input->duration > 0) return static_cast<double>(input->duration) / AV_TIME_BASE;
  double longest = 0.0;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* s = input->streams[i];
    if (s->duration > 0) longest = std::max(longest, Seconds(s->duration, s->time_base));
  }
  return longest;
}

// The first picture the decoder gives after `packet`s from the reading position on.
FramePtr NextPicture(AVFormatContext* input, AVCodecContext* codec, int stream) {
  PacketPtr packet = NewPacket();
  FramePtr frame(av_frame_alloc());
  bool draining = false;
  while (true) {
    // The decoder is asked for a picture first and fed a packet only when it answers EAGAIN, so a
    // picture it already holds is not passed over.
    const int got = avcodec_receive_frame(codec, frame.get());
    if (got == 0) return frame;
    if (got != AVERROR(EAGAIN)) return nullptr;
    if (draining) return nullptr;
    const int read = av_read_frame(input, packet.get());
    if (read < 0) {
      // An empty packet marks the end of the input and makes the decoder hand out pictures it was
      // holding back.
      avcodec_send_packet(codec, nullptr);
      draining = true;
      continue;
    }
    if (packet->stream_index == stream) avcodec_send_packet(codec, packet.get());
    av_packet_unref(packet.get());
  }
}

// `stream` belongs to the opened input, which must outlive the maker. The scaler is kept between
// calls and rebuilt only when the frame's size or format changes.
class PictureMaker {
 public:
  PictureMaker(const AVStream* stream, int height) : stream_(stream), height_(height) {}

  StripPicture Make(const AVFrame* frame) {
    StripPicture picture;
    picture.seconds = Seconds(frame->best_effort_timestamp, stream_->time_base) - StartSeconds();
    // Pixels may not be square: 720x576 with an aspect of 16:15 is shown 768 wide, so at height 72
    // the picture is 96 wide. An unset aspect counts as square.
    const AVRational aspect =
        frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    const double shownWidth = frame->width * av_q2d(aspect);
    // A source lower than the asked height is not enlarged, save that neither side goes below 2.
    picture.height = std::max(2, std::min(height_, frame->height));
    picture.width =
        std::max(2, static_cast<int>(std::lround(shownWidth * picture.height / frame->height)));
    // sws_getCachedContext either returns the old scaler or frees it, so the pointer gives up
    // ownership first; otherwise it would be freed twice.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), picture.width,
                                       picture.height, AV_PIX_FMT_RGB24, SWS_AREA, nullptr,
                                       nullptr, nullptr));
    // The empty `rgb` of this picture is how MakePictures learns of the failure.
    if (!scaler_) return {};
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    std::uint8_t* planes[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {picture.width * 3, 0, 0, 0};
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return picture;
  }

  // Streams need not start at 0. Make subtracts this so that a strip's times count from the start,
  // and MakePictures adds it back to seek.
  double StartSeconds() const {
    return stream_->start_time == AV_NOPTS_VALUE ? 0.0
                                                 : Seconds(stream_->start_time, stream_->time_base);
  }

 private:
  const AVStream* stream_;
  int height_;
  ScalerPtr scaler_;
};

// Picture k from the key frame at or before the middle of the k-th stretch. Neighbours that
// land on one key frame share its picture rather than decode it again.
bool MakePictures(const StripRequest& request, double duration, TimelineStrip& strip,
                  bool& stopped) {
  std::string error;
  InputPtr input = OpenInput(request.path, error);
  if (!input) return false;
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return true;
  AVStream* stream = input->streams[index];
  // Cover art in a music file appears as a video stream of one picture, so such a file is treated
  // as having no video.
  if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) return true;
  ReadOnly(input.get(), index);
  CodecPtr codec = OpenDecoder(stream, true);
  if (!codec) return false;
  PictureMaker maker(stream, request.pictureHeight);
  const int count = std::max(1, request.pictures);
  std::int64_t lastKey = AV_NOPTS_VALUE;
  for (int k = 0; k < count; ++k) {
    if (Stopped(request)) {
      stopped = true;
      return true;
    }
    // The middle of each stretch: 4 pictures of a 100 s file aim at 12.5, 37.5, 62.5 and 87.5 s.
    const double at = maker.StartSeconds() + (k + 0.5) * duration / count;
    // Drops what is left from the previous place and ends the draining NextPicture may have begun;
    // a drained decoder accepts no packets until it is flushed.
    avcodec_flush_buffers(codec.get());
    // Only a failure of the first seek gives up the strip; after a later one, reading goes on from
    // where it stands.
    if (av_seek_frame(input.get(), index, StreamTs(at, stream->time_base),
                      AVSEEK_FLAG_BACKWARD) < 0 &&
        k == 0) {
      return false;
    }
    FramePtr frame = NextPicture(input.get(), codec.get(), index);
    if (!frame) break;
    if (frame->best_effort_timestamp == lastKey && !strip.pictures.empty()) {
      strip.pictures.push_back(strip.pictures.back());
    } else {
      StripPicture picture = maker.Make(frame.get());
      if (picture.rgb.empty()) return false;
      strip.pictures.push_back(std::move(picture));
      lastKey = frame->best_effort_timestamp;
    }
    // Called for shared pictures too, so `k` has no gaps. The reference points into a vector that
    // may move at the next push_back, so a callback that keeps the picture must copy it.
    if (request.pictureMade) request.pictureMade(k, strip.pictures.back());
  }
  return true;
}

// The largest magnitude among a frame's samples, 0 to 1 of full scale.
float FramePeak(const AVFrame* frame) {
  // Planar sound has one plane per channel, packed sound a single interleaved one: 1024 stereo
  // samples are 2 planes of 1024 values or 1 of 2048.
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const int channels = frame->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int planes = planar ? channels : 1;
  const int perPlane = planar ? frame->nb_samples : frame->nb_samples * channels;
  float peak = 0.0f;
  for (int p = 0; p < planes; ++p) {
    // `extended_data` covers every channel, while `data` has room for only eight planes.
    const std::uint8_t* data = frame->extended_data[p];
    for (int i = 0; i < perPlane; ++i) {
      float v = 0.0f;
      switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
          // Unsigned samples rest at 128, so 0 gives -1.0 and 255 about 0.99.
          v = (data[i] - 128) / 128.0f;
          break;
        case AV_SAMPLE_FMT_S16:
          v = reinterpret_cast<const std::int16_t*>(data)[i] / 32768.0f;
          break;
        case AV_SAMPLE_FMT_S32:
          v = static_cast<float>(reinterpret_cast<const std::int32_t*>(data)[i] / 2147483648.0);
          break;
        case AV_SAMPLE_FMT_FLT:
          v = reinterpret_cast<const float*>(data)[i];
          break;
        case AV_SAMPLE_FMT_DBL:
          v = static_cast<float>(reinterpret_cast<const double*>(data)[i]);
          break;
        default:
          return 0.0f;
      }
      peak = std::max(peak, std::fabs(v));
    }
  }
  // Floating-point samples may go beyond full scale and are cut to 1 here.
  return std::min(peak, 1.0f);
}

// Peaks of equal stretches of the sound. A long stretch is judged by a short window at its
// start, reached by seeking; short ones are read in one go.
bool MakeSoundPeaks(const StripRequest& request, double duration, TimelineStrip& strip,
                    bool& stopped) {
  std::string error;
  InputPtr input = OpenInput(request.path, error);
  if (!input) return false;
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return true;
  AVStream* stream = input->streams[index];
  ReadOnly(input.get(), index);
  CodecPtr codec = OpenDecoder(stream, false);
  if (!codec) return false;
  const int buckets = std::max(1, request.soundBuckets);
  const double bucketSeconds = duration / buckets;
  const double start =
      stream->start_time == AV_NOPTS_VALUE ? 0.0 : Seconds(stream->start_time, stream->time_base);
  std::vector<float> peaks(static_cast<std::size_t>(buckets), 0.0f);
  // Sampling begins at stretches over 0.8 s. With 1000 buckets a 600 s file (0.6 s each) is read
  // whole, while a 7200 s file (7.2 s each) has 0.2 s windows read.
  const bool sampled = bucketSeconds > 4 * kSoundWindowSeconds;
  PacketPtr packet = NewPacket();
  FramePtr frame(av_frame_alloc());

  // Adds the decoded frames to their buckets; with `until`, stops at the first frame there.
  auto readUntil = [&](double until) {
    // The result is true once a frame at or past `until` was counted, false at the end of the file
    // or on a stop; `stopped` tells those two apart.
    bool drained = false;
    while (true) {
      while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
        const double at = Seconds(frame->best_effort_timestamp, stream->time_base) - start;
        // A backward seek can land before the window; such frames raise the peak of the bucket
        // they belong to. Times before the start or past the end go to the first or last bucket.
        const int bucket = std::clamp(static_cast<int>(at / bucketSeconds), 0, buckets - 1);
        peaks[static_cast<std::size_t>(bucket)] =
            std::max(peaks[static_cast<std::size_t>(bucket)], FramePeak(frame.get()));
        const bool past = at >= until;
        av_frame_unref(frame.get());
        if (past) return true;
      }
      if (Stopped(request)) {
        stopped = true;
        return false;
      }
      if (av_read_frame(input.get(), packet.get()) < 0) {
        // The decoder's last frames still count.
        if (drained) return false;
        drained = true;
        avcodec_send_packet(codec.get(), nullptr);
        continue;
      }
      if (packet->stream_index == index) avcodec_send_packet(codec.get(), packet.get());
      av_packet_unref(packet.get());
    }
  };

  if (!sampled) {
    // The extra second lets sound that runs slightly past the told duration still count, in the
    // last bucket.
    readUntil(duration + 1.0);
  } else {
    for (int b = 0; b < buckets && !stopped; ++b) {
      const double at = b * bucketSeconds;
      avcodec_flush_buffers(codec.get());
      if (av_seek_frame(input.get(), index, StreamTs(start + at, stream->time_base),
                        AVSEEK_FLAG_BACKWARD) < 0) {
        break;
      }
      // The sound ended inside this window, so later buckets keep 0 and the peaks found so far are
      // used.
      if (!readUntil(at + kSoundWindowSeconds) && !stopped) break;
    }
  }
  if (!stopped) strip.soundPeaks = std::move(peaks);
  return true;
}

}  // namespace

StripResult MakeTimelineStrip(const StripRequest& request) {
  StripResult result;
  InputPtr input = OpenInput(request.path, result.error);
  if (!input) return result;
  const double duration = FileDuration(input.get());
  if (!(duration > 0)) {
    result.error = "the file tells no length";
    return result;
  }
  // Closed before the passes open the file for themselves, so it is open only once at a time.
  input.reset();
  result.strip.durationSeconds = duration;
  if (!MakePictures(request, duration, result.strip, result.stopped)) {
    result.error = "its pictures cannot be decoded";
    return result;
  }
  if (!result.stopped && !MakeSoundPeaks(request, duration, result.strip, result.stopped)) {
    result.error = "its sound cannot be decoded";
    return result;
  }
  // After a stop `ok` is false while `error` stays empty, and the strip may hold the pictures made
  // until then.
  result.ok = !result.stopped;
  return result;
}

}  // namespace quillet::media
