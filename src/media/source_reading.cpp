// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/source_reading.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <limits>

#include "media/av_compat.h"
#include "media/av_log_capture.h"
#include "media/av_owners.h"
#include "media/probe_fields.h"
#include "media/stoppable_input.h"

namespace quillet::media {
namespace {

// Reads a media file's facts with libav and passes them through the same judgement as ffprobe's
// parsed output. ReadSourceHere opens the input, FieldsOf and StreamOf copy what it states into
// plain fields, and FactsFromFields makes the facts; the packet passes run only for the details
// asked for. Those passes share one open input, with its read position and its streams' discard
// settings, so each sets the discards it needs and the search for the ends seeks for itself. A
// `quit` turned true stops them, and the caller's facts are replaced only on success.
std::string RatioText(AVRational q, char separator) {
  return std::to_string(q.num) + separator + std::to_string(q.den);
}

// Rounding as ffprobe prints gives equal numbers for equal times: 3003 ticks of 1/90000 make
// 0.033367. A missing time reads as 0, so callers that must tell the two apart test for
// AV_NOPTS_VALUE first.
double Seconds(std::int64_t ts, AVRational base) {
  return ts == AV_NOPTS_VALUE ? 0.0 : AsFfprobeWrites(static_cast<double>(ts) * av_q2d(base));
}

const char* FieldOrderName(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return "progressive";
    case AV_FIELD_TT:
      return "tt";
    case AV_FIELD_BB:
      return "bb";
    case AV_FIELD_TB:
      return "tb";
    case AV_FIELD_BT:
      return "bt";
    default:
      return "unknown";
  }
}

// One stream's fields, named and formed as ffprobe states them.
StreamFields StreamOf(AVFormatContext* input, AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  StreamFields s;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
  s.codec = descriptor ? descriptor->name : "unknown";
  if (const char* profile = avcodec_profile_name(par->codec_id, par->profile)) {
    s.profile = profile;
  } else {
    s.profile = par->profile != kProfileUnknown ? std::to_string(par->profile) : "unknown";
  }
  const char* type = av_get_media_type_string(par->codec_type);
  s.type = type ? type : "unknown";
  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    s.width = par->width;
    s.height = par->height;
    const AVRational sar = av_guess_sample_aspect_ratio(input, st, nullptr);
    // A numerator of 0 means not known; the text then stays empty and TakeVideo falls back to
    // square pixels.
    if (sar.num) s.sampleAspect = RatioText(sar, ':');
    const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
    s.pixelFormat = pixels ? pixels : "unknown";
    s.fieldOrder = FieldOrderName(par->field_order);
  } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
    s.sampleRate = par->sample_rate;
    s.channels = par->ch_layout.nb_channels;
  }
  s.frameRate = RatioText(st->r_frame_rate, '/');
  s.averageRate = RatioText(st->avg_frame_rate, '/');
  s.duration = std::max(0.0, Seconds(st->duration, st->time_base));
  s.isDefault = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
  s.attachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
  if (const AVDictionaryEntry* rotate = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
    s.rotateTag = rotate->value;
  }
  for (const AVPacketSideData& side : StreamSideData(st)) {
    // The matrix is nine 32-bit numbers, so a shorter block is passed over before an angle is read
    // from it.
    if (side.type == AV_PKT_DATA_DISPLAYMATRIX && side.size >= 9 * 4) {
      // ffprobe states the angle as a whole number, cut towards zero.
      s.displayTurn = static_cast<double>(static_cast<long long>(
          av_display_rotation_get(reinterpret_cast<const int32_t*>(side.data))));
      break;
    }
  }
  return s;
}

FileFields FieldsOf(AVFormatContext* input) {
  FileFields fields;
  fields.formatName = input->iformat->name;
  fields.startTime = Seconds(input->start_time, AV_TIME_BASE_Q);
  fields.duration = Seconds(input->duration, AV_TIME_BASE_Q);
  fields.chapters = static_cast<int>(input->nb_chapters);
  // Every stream is kept, in libav's order, so a position chosen from these fields is also an
  // index into `input->streams`.
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    fields.streams.push_back(StreamOf(input, input->streams[i]));
  }
  return fields;
}

// Times after the file's start, in order, each once.
void Settle(std::vector<double>& times, double startTime) {
  for (double& t : times) t -= startTime;
  // unique drops only equal neighbours, so the sort has to come first; packets come in decoding
  // order, where display times can run backwards.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
}

// The key frames' times from the packets' flags and, when asked, every picture's time as the
// decoder gives it (ffprobe's best effort time), in one pass over the video's packets.
bool ListTimes(AVFormatContext* input, int streamIndex, unsigned detail, MediaFacts& facts,
               std::string& error, const std::atomic<bool>& quit) {
  AVStream* st = input->streams[streamIndex];
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    // Discarding the other streams spares the demuxer work on them; the setting stays on the input
    // after this pass.
    if (static_cast<int>(i) != streamIndex) input->streams[i]->discard = AVDISCARD_ALL;
  }
  const bool wantKeys = (detail & kProbeKeyFrames) != 0;
  const bool wantFrames = (detail & kProbeFrameTimes) != 0;
  CodecPtr decoder;
  FramePtr frame(av_frame_alloc());
  if (wantFrames) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || !frame || avcodec_parameters_to_context(decoder.get(), st->codecpar) < 0) {
      error = "no decoder for this video";
      return false;
    }
    decoder->pkt_timebase = st->time_base;
    decoder->thread_count = 0;  // as many as the machine has: every picture is decoded
    if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
      error = "cannot open the video's decoder: " + AvError(rc);
      return false;
    }
  }
  const auto takeFrames = [&] {
    // Any code but 0 ends the drain, a decoding error too, so a bad picture costs its own time and
    // not the whole listing.
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        facts.frameTimes.push_back(Seconds(frame->best_effort_timestamp, st->time_base));
      }
      av_frame_unref(frame.get());
    }
  };
  PacketPtr packet = NewPacket();
  while (!quit && av_read_frame(input, packet.get()) >= 0) {
    if (packet->stream_index == streamIndex) {
      if (wantKeys && (packet->flags & AV_PKT_FLAG_KEY) && packet->pts != AV_NOPTS_VALUE) {
        facts.keyFrameTimes.push_back(Seconds(packet->pts, st->time_base));
      }
      if (wantFrames) {
        // A packet the decoder refuses is skipped, as ffprobe goes on past it.
        if (avcodec_send_packet(decoder.get(), packet.get()) == AVERROR(EAGAIN)) {
          // EAGAIN means the packet was not taken because pictures wait to be fetched; it is sent
          // again once they are out, or it would be lost.
          takeFrames();
          avcodec_send_packet(decoder.get(), packet.get());
        }
        takeFrames();
      }
    }
    av_packet_unref(packet.get());
  }
  // `error` stays unset here; ReadSourceHere tells this from a missing decoder by looking at
  // `quit`.
  if (quit) return false;
  if (wantFrames) {
    // The null packet makes the decoder give out the pictures it still holds; their times must be
    // in before the list is sorted.
    avcodec_send_packet(decoder.get(), nullptr);
    takeFrames();
    Settle(facts.frameTimes, facts.startTime);
    facts.variableFrameRate = facts.variableFrameRate || HasUnevenSteps(facts.frameTimes);
  }
  Settle(facts.keyFrameTimes, facts.startTime);
  return true;
}

// The latest end of the packets of `video` (slot 0) and `audio` (slot 1) from a seek to
// `target` on; AV_NOPTS_VALUE for a stream none of whose packets come after it.
bool PacketEndsFrom(AVFormatContext* input, std::int64_t target, int video, int audio,
                    const std::atomic<bool>& quit, std::int64_t (&ends)[2]) {
  ends[0] = ends[1] = AV_NOPTS_VALUE;
  // Stream -1 puts `target` in units of AV_TIME_BASE. It is also the upper bound, so the seek aims
  // at or before it, however far back the nearest usable point lies.
  if (avformat_seek_file(input, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0) <
      0) {
    return false;
  }
  PacketPtr packet = NewPacket();
  while (!quit && av_read_frame(input, packet.get()) >= 0) {
    const int slot = packet->stream_index == video ? 0 : packet->stream_index == audio ? 1 : -1;
    const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (slot >= 0 && at != AV_NOPTS_VALUE) {
      // The largest end is kept, not the last, as packets of reordered pictures do not come in
      // display order. AV_NOPTS_VALUE is the smallest 64-bit number, so any real time replaces it.
      ends[slot] = std::max(ends[slot], at + std::max<std::int64_t>(packet->duration, 0));
    }
    av_packet_unref(packet.get());
  }
  return !quit;
}

// Where the streams' packets end, in seconds after `startTime`; 0 where not known, and for
// a stream index of -1. Read from the file's last second, and further back only while a
// stream has no packet there (a sound that stops early): every clip's tool asks, and a
// broadcast stream holds megabytes a second.
void StreamEnds(AVFormatContext* input, int video, int audio, double startTime,
                const std::atomic<bool>& quit, double& videoEnd, double& audioEnd) {
  videoEnd = audioEnd = 0.0;
  if (input->duration == AV_NOPTS_VALUE || input->duration <= 0) return;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const int index = static_cast<int>(i);
    // ListTimes may have discarded the sound on this same input, so the wanted streams are
    // switched back on before the seek.
    input->streams[i]->discard =
        index == video || index == audio ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  const std::int64_t origin = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
  std::int64_t ends[2] = {AV_NOPTS_VALUE, AV_NOPTS_VALUE};
  // Each round starts further back and reads to the end anew. In a ten-second file whose sound
  // stops early the targets are at most 9, 6 and 0 seconds after the start; the last covers the
  // whole file and ends the search.
  for (std::int64_t back = AV_TIME_BASE;; back *= 4) {
    const std::int64_t target = origin + std::max<std::int64_t>(0, input->duration - back);
    if (!PacketEndsFrom(input, target, video, audio, quit, ends)) return;
    const bool found =
        (video < 0 || ends[0] != AV_NOPTS_VALUE) && (audio < 0 || ends[1] != AV_NOPTS_VALUE);
    if (found || back >= input->duration) break;
  }
  const auto seconds = [&](int slot, int index) {
    if (index < 0 || ends[slot] == AV_NOPTS_VALUE) return 0.0;
    return std::max(0.0, Seconds(ends[slot], input->streams[index]->time_base) - startTime);
  };
  videoEnd = seconds(0, video);
  audioEnd = seconds(1, audio);
}

}  // namespace

ReadingEnd ReadSourceHere(const std::string& path, unsigned detail, MediaFacts& facts,
                          std::string& error, const std::atomic<bool>& quit) {
  AvLogCapture quiet;  // the library's warnings on a damaged file are no lines on a terminal
  // The input keeps a pointer to `quit` for its interrupt callback, so the flag has to outlive it.
  InputPtr input = OpenStoppableInput(path, quit, error);
  if (!input) return quit ? ReadingEnd::kInterrupted : ReadingEnd::kCannotOpen;
  AVFormatContext* raw = input.get();
  if (quit) return ReadingEnd::kInterrupted;
  const FileFields fields = FieldsOf(raw);
  // Filled apart from `facts`, which stays as it was unless the whole reading succeeds.
  MediaFacts read = FactsFromFields(fields);
  const int video = ChosenVideoStream(fields);
  if (video >= 0 && (detail & (kProbeKeyFrames | kProbeFrameTimes)) != 0) {
    if (!ListTimes(raw, video, detail, read, error, quit)) {
      return quit ? ReadingEnd::kInterrupted : ReadingEnd::kCannotOpen;
    }
  }
  if (const int audio = ChosenAudioStream(fields); audio >= 0 && (detail & kProbeSoundSpan)) {
    const AVStream* sound = raw->streams[audio];
    if (sound->start_time != AV_NOPTS_VALUE) {
      read.soundStartSeconds =
          std::max(0.0, Seconds(sound->start_time, sound->time_base) - read.startTime);
    }
    // Both ends are sought only when there is a sound, so a silent file's picture end keeps its
    // default.
    StreamEnds(raw, video, audio, read.startTime, quit, read.pictureEndSeconds,
               read.soundEndSeconds);
  }
  // StreamEnds does not report being stopped, so without this test its zeros would pass for a full
  // reading.
  if (quit) return ReadingEnd::kInterrupted;
  facts = std::move(read);
  return ReadingEnd::kRead;
}

}  // namespace quillet::media
