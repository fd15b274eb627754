// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "av_log_capture.h"
#include "av_owners.h"

namespace quillet::tools {
namespace {

// What is decoded is bounded, so the check costs a few per cent of a copy: the first pictures
// (past the second key frame when it comes that early: an encoded start and the copy after
// it), and the last group when it is short. Everything else is read whole, not decoded.
constexpr int kHeadPictures = 8;
constexpr int kPastSecondKey = 4;
constexpr std::size_t kLastGroupLimit = 16;

struct Decoding {
  CodecPtr decoder;
  FramePtr frame{av_frame_alloc()};
  std::int64_t fed = 0, out = 0;
  bool damaged = false;

  bool Open(const AVStream* st) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return false;
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), st->codecpar) < 0) return false;
    decoder->pkt_timebase = st->time_base;
    // One thread: the decoder's complaints come on this thread, where they are kept.
    decoder->thread_count = 1;
    return avcodec_open2(decoder.get(), codec, nullptr) >= 0;
  }
  void Receive() {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      ++out;
      damaged = damaged || frame->decode_error_flags != 0 ||
                (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
      av_frame_unref(frame.get());
    }
  }
  void Feed(const AVPacket* p) {
    if ((p->flags & AV_PKT_FLAG_DISCARD) == 0) ++fed;
    if (avcodec_send_packet(decoder.get(), p) < 0) damaged = true;
    Receive();
  }
  void Finish() {
    avcodec_send_packet(decoder.get(), nullptr);
    Receive();
  }
  bool Clean() const { return !damaged && out == fed; }
};

std::string Fixed(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

double SoundInClip(const SoundSpan& clip, double soundStart, double soundEnd) {
  if (!(soundEnd > 0.0)) return -1.0;
  // Within a few milliseconds of the picture's ends, the sound runs the whole picture, as
  // the check's own allowance has it.
  constexpr double kSameTime = 0.005;
  const bool startsLate = soundStart > clip.first + kSameTime;
  const bool endsEarly = soundEnd < clip.pictureEnd - kSameTime;
  const bool runsPast = clip.rangeEnd > clip.pictureEnd + kSameTime &&
                        soundEnd > clip.pictureEnd + kSameTime;
  if (!startsLate && !endsEarly && !runsPast) return -1.0;
  const double to = endsEarly ? soundEnd : runsPast ? std::min(clip.rangeEnd, soundEnd)
                                                    : clip.pictureEnd;
  return std::max(0.0, to - std::max(clip.first, soundStart));
}

ClipCheck CheckWrittenClip(const std::string& path, const ClipPlan& plan,
                           const std::function<bool()>& cancelled) {
  ClipCheck check;
  const auto fail = [&](std::string reason) {
    check.reason = "the written clip " + path + " is no whole clip: " + std::move(reason);
    return check;
  };
  if (av_log_get_level() < AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  const AvLogCapture complaints;
  const auto firstComplaint = [&]() -> std::string {
    for (const AvLogLine& line : complaints.Lines()) {
      if (line.level <= AV_LOG_ERROR) return line.text;
    }
    return {};
  };

  AVFormatContext* raw = nullptr;
  const std::string name = !path.empty() && path[0] == '/' ? path : "./" + path;
  int rc = avformat_open_input(&raw, name.c_str(), nullptr, nullptr);
  if (rc < 0) return fail("it does not open (" + AvError(rc) + ")");
  InputPtr input(raw);
  // A program stream times only the first of the pictures that share a packet, and AVI times
  // none: the picture's end is that of the last picture, not of the last one given a time.
  raw->flags |= AVFMT_FLAG_GENPTS;
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0)
    return fail("its streams cannot be read (" + AvError(rc) + ")");
  const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const AVStream* vs = video >= 0 ? raw->streams[video] : nullptr;
  const AVStream* as = audio >= 0 ? raw->streams[audio] : nullptr;
  if (vs && (vs->disposition & AV_DISPOSITION_ATTACHED_PIC)) vs = nullptr;

  const std::int64_t pictureTicks =
      vs && vs->avg_frame_rate.num > 0
          ? std::max<std::int64_t>(0, av_rescale_q(1, av_inv_q(vs->avg_frame_rate), vs->time_base))
          : 0;
  Decoding head, tail;
  if (vs && !head.Open(vs)) return fail("no decoder for its video");
  int keys = 0, headFed = 0, pastSecondKey = -1;
  bool headDone = false;
  std::vector<PacketPtr> lastGroup;  // from the last flagged key frame after the head
  bool lastGroupWhole = false;  // it starts on a key frame and is short enough to decode
  std::int64_t firstPts = std::numeric_limits<std::int64_t>::max();
  std::int64_t endPts = std::numeric_limits<std::int64_t>::min();
  double audioFirst = std::numeric_limits<double>::max(), audioEnd = 0.0, audioFrame = 0.0;
  PacketPtr pkt = NewPacket();
  for (;;) {
    if (cancelled()) {
      check.cancelled = true;
      return fail("cancelled");
    }
    rc = av_read_frame(raw, pkt.get());
    if (rc == AVERROR_EOF) break;
    if (rc < 0) return fail("reading it stops early (" + AvError(rc) + ")");
    if (pkt->flags & AV_PKT_FLAG_CORRUPT) return fail("it holds a damaged packet");
    if (vs && pkt->stream_index == video) {
      const bool hidden = (pkt->flags & AV_PKT_FLAG_DISCARD) != 0;
      if (!hidden) {
        ++check.pictures;
        if (pkt->pts != AV_NOPTS_VALUE) {
          firstPts = std::min(firstPts, pkt->pts);
          // Containers that state no picture's duration (FLV) leave it to the frame rate.
          endPts = std::max(endPts, pkt->pts + (pkt->duration > 0 ? pkt->duration : pictureTicks));
        }
      }
      const bool key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
      if (key && ++keys == 2 && !headDone) pastSecondKey = 0;
      if (!headDone && (key && keys > 2)) headDone = true;
      if (!headDone && headFed >= kHeadPictures && (pastSecondKey < 0 || pastSecondKey >= kPastSecondKey))
        headDone = true;
      if (!headDone) {
        head.Feed(pkt.get());
        ++headFed;
        if (pastSecondKey >= 0) ++pastSecondKey;
      } else {
        if (key) {
          lastGroup.clear();
          lastGroupWhole = true;
        }
        if (lastGroup.size() < kLastGroupLimit) {
          lastGroup.push_back(NewPacket());
          av_packet_ref(lastGroup.back().get(), pkt.get());
        } else {
          lastGroupWhole = false;
        }
      }
    } else if (as && pkt->stream_index == audio && pkt->pts != AV_NOPTS_VALUE) {
      const double at = static_cast<double>(pkt->pts) * av_q2d(as->time_base);
      const double length = static_cast<double>(pkt->duration) * av_q2d(as->time_base);
      audioFirst = std::min(audioFirst, at);
      audioEnd = std::max(audioEnd, at + length);
      audioFrame = std::max(audioFrame, length);
    }
    av_packet_unref(pkt.get());
  }
  if (vs) {
    head.Finish();
    if (!head.Clean() || complaints.Any(AV_LOG_ERROR)) {
      return fail("its first pictures do not decode cleanly (" + std::to_string(head.out) + " of " +
                  std::to_string(head.fed) + " whole" +
                  (firstComplaint().empty() ? "" : "; " + firstComplaint()) + ")");
    }
    // A group with leading pictures (an open group) leans on the group before: it cannot be
    // decoded alone, and is read whole only.
    const bool leading =
        std::any_of(lastGroup.begin(), lastGroup.end(),
                    [&](const PacketPtr& p) { return p->pts < lastGroup.front()->pts; });
    if (!lastGroup.empty() && lastGroupWhole && !leading) {
      if (!tail.Open(vs)) return fail("no decoder for its video");
      for (const PacketPtr& p : lastGroup) tail.Feed(p.get());
      tail.Finish();
      if (!tail.Clean() || complaints.Any(AV_LOG_ERROR)) {
        return fail("its last pictures do not decode cleanly (" + std::to_string(tail.out) +
                    " of " + std::to_string(tail.fed) + " whole" +
                    (firstComplaint().empty() ? "" : "; " + firstComplaint()) + ")");
      }
    }
    if (check.pictures == 0) return fail("it holds no picture");
    if (endPts > firstPts)
      check.videoSeconds = static_cast<double>(endPts - firstPts) * av_q2d(vs->time_base);
  }
  if (complaints.Any(AV_LOG_ERROR)) return fail("reading it gives errors (" + firstComplaint() + ")");
  if (plan.pictures >= 0 && check.pictures != plan.pictures) {
    return fail("it holds " + std::to_string(check.pictures) + " pictures instead of " +
                std::to_string(plan.pictures));
  }
  const double period = vs && vs->avg_frame_rate.num > 0 ? av_q2d(av_inv_q(vs->avg_frame_rate)) : 0.0;
  if (vs && plan.seconds > 0.0 && check.videoSeconds > 0.0 &&
      std::abs(check.videoSeconds - plan.seconds) > period + 0.002) {
    return fail("its pictures last " + Fixed(check.videoSeconds) + " s instead of " +
                Fixed(plan.seconds) + " s");
  }
  if (as && audioEnd > audioFirst) {
    check.audioSeconds = audioEnd - audioFirst;
    // Half a picture more where the picture's own end is rounded.
    const bool soundKnown = plan.soundSeconds >= 0.0;
    const double soundWanted = soundKnown ? plan.soundSeconds : check.videoSeconds;
    if (plan.soundAsLongAsPicture && check.videoSeconds > 0.0 &&
        std::abs(check.audioSeconds - soundWanted) >
            plan.soundFramesOff * audioFrame + period / 2 + 0.002) {
      return fail("its sound lasts " + Fixed(check.audioSeconds) + " s against " +
                  Fixed(soundWanted) +
                  (soundKnown ? " s of the source's sound in its range" : " s of picture"));
    }
  }
  check.ok = true;
  return check;
}

}  // namespace quillet::tools
