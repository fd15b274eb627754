// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/cut_points.h"

#include "media/av_owners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <optional>

namespace quillet::media {
namespace {

// Searches a media file for places to cut: scene changes, black pictures and silences.
// FindCutPoints opens the file, sets up a Detector for the pictures, the sound or both, and feeds
// them packets. Decoded frames pass through a libavfilter chain that leaves its finds on them as
// metadata; Findings gathers these, and Finish turns them into sorted points. For each Detector,
// OpenDecoder must come before BuildGraph, which describes the graph's input from the opened
// codec. Results count in seconds from the file's start, so offset is taken off libav's timestamps
// on the way.
struct GraphFreer {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFreer>;

// A frame's duration in its stream's time base; 0 when not known. The field was renamed in
// FFmpeg 6.
std::int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  return std::max<std::int64_t>(frame->duration, 0);
#else
  return std::max<std::int64_t>(frame->pkt_duration, 0);
#endif
}

bool Wants(const CutPointSearch& search, CutPointKind kind) {
  return std::find(search.kinds.begin(), search.kinds.end(), kind) != search.kinds.end();
}

std::optional<double> MetadataSeconds(const AVFrame* frame, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(frame->metadata, key, nullptr, 0);
  if (!entry) return std::nullopt;
  return std::strtod(entry->value, nullptr);
}

// One decoded stream and the detectors its frames go through.
struct Detector {
  // Stays -1 until OpenDecoder succeeds. No packet has that index, so a detector that was not
  // asked for gets none.
  int streamIndex = -1;
  CodecPtr codec;
  GraphPtr graph;
  // Both filters belong to graph and are freed with it.
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  double lastEnd = 0.0;  // the end of the last frame seen, in the file's seconds
};

bool OpenDecoder(AVFormatContext* input, int index, Detector& detector, std::string& error) {
  const AVStream* stream = input->streams[index];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) {
    error = std::string("no decoder for its ") + avcodec_get_name(stream->codecpar->codec_id);
    return false;
  }
  detector.codec.reset(avcodec_alloc_context3(decoder));
  if (!detector.codec ||
      avcodec_parameters_to_context(detector.codec.get(), stream->codecpar) < 0) {
    error = "cannot set up the decoder";
    return false;
  }
  detector.codec->pkt_timebase = stream->time_base;
  // The detectors judge whole pictures at a small size: the loop filter's finish is not
  // worth its time here.
  detector.codec->skip_loop_filter = AVDISCARD_ALL;
  detector.codec->thread_count = 0;  // as many as the machine has cores
  if (const int code = avcodec_open2(detector.codec.get(), decoder, nullptr); code < 0) {
    error = "cannot open the decoder: " + AvError(code);
    return false;
  }
  detector.streamIndex = index;
  return true;
}

// Builds source, chain and sink, and links them. The format comes from the opened decoder, but
// time_base from the stream, because the frames' pts are in that unit.
bool BuildGraph(Detector& detector, const AVStream* stream, const std::string& chain,
                std::string& error) {
  detector.graph.reset(avfilter_graph_alloc());
  if (!detector.graph) {
    error = "no memory for the detectors";
    return false;
  }
  detector.graph->nb_threads = 1;
  const AVCodecContext* codec = detector.codec.get();
  char args[512];
  const bool video = codec->codec_type == AVMEDIA_TYPE_VIDEO;
  if (video) {
    const AVRational aspect = codec->sample_aspect_ratio.num > 0 ? codec->sample_aspect_ratio
                                                                 : AVRational{1, 1};
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", codec->width,
                  codec->height, codec->pix_fmt, stream->time_base.num, stream->time_base.den,
                  aspect.num, aspect.den);
  } else {
    AVChannelLayout layout{};
    // Some files give a channel count without saying which channels they are. The count's usual
    // layout is taken then, 2 giving stereo, so that the source gets a named layout.
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&layout, codec->ch_layout.nb_channels);
    } else {
      av_channel_layout_copy(&layout, &codec->ch_layout);
    }
    char layoutName[128] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    std::snprintf(args, sizeof args,
                  "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                  stream->time_base.num, stream->time_base.den, codec->sample_rate,
                  av_get_sample_fmt_name(codec->sample_fmt), layoutName);
  }
  AVFilterGraph* graph = detector.graph.get();
  int code = avfilter_graph_create_filter(&detector.source,
                                          avfilter_get_by_name(video ? "buffer" : "abuffer"),
                                          "in", args, nullptr, graph);
  if (code >= 0) {
    code = avfilter_graph_create_filter(&detector.sink,
                                        avfilter_get_by_name(video ? "buffersink" : "abuffersink"),
                                        "out", nullptr, nullptr, graph);
  }
  // The lists are seen from outside the chain: the source's output feeds the chain's open input,
  // so the source stands in outputs as "in" and the sink in inputs as "out".
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (code >= 0 && outputs && inputs) {
    outputs->name = av_strdup("in");
    outputs->filter_ctx = detector.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = detector.sink;
    code = avfilter_graph_parse_ptr(graph, chain.c_str(), &inputs, &outputs, nullptr);
  }
  // Parsing takes the entries it has linked out of the lists and updates both pointers, so
  // whatever is left is freed on success and failure alike.
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (code >= 0) code = avfilter_graph_config(graph, nullptr);
  if (code < 0) {
    error = "cannot set up the detectors (" + chain + "): " + AvError(code);
    return false;
  }
  return true;
}

// What the detectors said, gathered as the frames come out of them.
class Findings {
 public:
  Findings(const CutPointSearch& search, double from, double to)
      : search_(search), from_(from), to_(to) {}

  // A picture's time, from its packet where the pictures are not decoded.
  void PictureTime(double seconds) { frameTimes_.push_back(seconds); }

  // The scene filter writes lavfi.scd.time only on a picture that starts a new scene, so the key's
  // presence is the find. For scenes, pictures before from_ serve only as something to compare
  // with.
  void VideoFrame(const AVFrame* frame, double seconds) {
    frameTimes_.push_back(seconds);
    if (const auto score = MetadataSeconds(frame, "lavfi.scd.time"); score && seconds >= from_) {
      // The first scene's length counts from from_. With minSceneSeconds at 2 and from_ at 10, a
      // change at 11 is dropped, one at 12.5 is kept, and the next must come at 14.5 or later.
      const double since = scenes_.empty() ? seconds - from_ : seconds - scenes_.back();
      if (since >= search_.settings.minSceneSeconds && seconds <= to_) scenes_.push_back(seconds);
    }
    if (MetadataSeconds(frame, "lavfi.black_start")) blackStart_ = seconds;
    if (MetadataSeconds(frame, "lavfi.black_end") && blackStart_) {
      Stretch(CutPointKind::kBlack, *blackStart_, seconds, search_.settings.blackMinSeconds);
      blackStart_.reset();
    }
  }

  // The filter reports a silence only once it has lasted long enough, on a later frame than the
  // one it began in. So the start is read from the metadata's value, not from the frame's time,
  // and offset is taken off because that value follows the stream's timestamps.
  void SoundFrame(const AVFrame* frame, double offset) {
    if (const auto start = MetadataSeconds(frame, "lavfi.silence_start")) {
      silenceStart_ = *start - offset;
    }
    if (const auto end = MetadataSeconds(frame, "lavfi.silence_end"); end && silenceStart_) {
      Stretch(CutPointKind::kSilence, *silenceStart_, *end - offset,
              search_.settings.silenceMinSeconds);
      silenceStart_.reset();
    }
  }

  // A stretch still open at the end of what was read lasts to there.
  std::vector<CutPoint> Finish(double videoEnd, double soundEnd) {
    // OnAFrame does a binary search and needs them in order; times taken from packets come in
    // decoding order.
    std::sort(frameTimes_.begin(), frameTimes_.end());
    if (blackStart_) {
      Stretch(CutPointKind::kBlack, *blackStart_, videoEnd, search_.settings.blackMinSeconds);
    }
    if (silenceStart_) {
      Stretch(CutPointKind::kSilence, *silenceStart_, soundEnd,
              search_.settings.silenceMinSeconds);
    }
    std::vector<CutPoint> points;
    for (double t : scenes_) points.push_back({t, CutPointKind::kScene, t, t});
    for (const CutPoint& stretch : stretches_) {
      // A stretch from 10 to 12 gives points near 10 and 12 with stretchEnds, otherwise one near
      // 11. Each point is moved to a frame but keeps the exact stretch beside it.
      if (search_.settings.stretchEnds) {
        points.push_back({OnAFrame(stretch.stretchStart), stretch.kind, stretch.stretchStart,
                          stretch.stretchEnd});
        points.push_back({OnAFrame(stretch.stretchEnd), stretch.kind, stretch.stretchStart,
                          stretch.stretchEnd});
      } else {
        points.push_back({OnAFrame((stretch.stretchStart + stretch.stretchEnd) / 2),
                          stretch.kind, stretch.stretchStart, stretch.stretchEnd});
      }
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const CutPoint& a, const CutPoint& b) { return a.seconds < b.seconds; });
    return points;
  }

 private:
  // Clips to the range first and measures after, so only the part inside counts: with from_ at 10,
  // a stretch from 9 to 10.5 is 0.5 seconds long. The small allowance keeps a stretch of just the
  // shortest length from failing through rounding.
  void Stretch(CutPointKind kind, double start, double end, double shortest) {
    start = std::max(start, from_);
    end = std::min(end, to_);
    if (end - start + 1e-6 < shortest) return;
    stretches_.push_back({start, kind, start, end});
  }

  // The frame nearest `seconds`; the sound's own time in a file without pictures.
  double OnAFrame(double seconds) const {
    if (frameTimes_.empty()) return seconds;
    // lower_bound gives the first frame at or after the time, so the nearest is that one or the
    // one before. With frames at 1.00 and 1.04, 1.01 goes to 1.00; a tie goes to the earlier.
    const auto after = std::lower_bound(frameTimes_.begin(), frameTimes_.end(), seconds);
    if (after == frameTimes_.end()) return frameTimes_.back();
    if (after == frameTimes_.begin()) return *after;
    const double before = *std::prev(after);
    return seconds - before <= *after - seconds ? before : *after;
  }

  const CutPointSearch& search_;
  const double from_;
  const double to_;
  std::vector<double> frameTimes_;
  std::vector<double> scenes_;
  std::vector<CutPoint> stretches_;
  std::optional<double> blackStart_;
  std::optional<double> silenceStart_;
};

}  // namespace

const char* CutPointKindName(CutPointKind kind) {
  switch (kind) {
    case CutPointKind::kScene:
      return "scenes";
    case CutPointKind::kBlack:
      return "black";
    case CutPointKind::kSilence:
      return "silence";
  }
  return "";
}

// Runs the whole search on the calling thread and calls stopRequested and progress from it. Each
// early return leaves error or stopped set, and points are filled only after reading has ended
// without an error.
CutPointResult FindCutPoints(const CutPointSearch& search) {
  // The detectors tell each find on the library's log as well; the caller reports them.
  struct QuietLog {
    // Read before the constructor's body changes the level. The level is one for the whole
    // process, and the destructor puts it back on every return.
    int was = av_log_get_level();
    QuietLog() { av_log_set_level(AV_LOG_ERROR); }
    ~QuietLog() { av_log_set_level(was); }
  } quiet;
  CutPointResult result;
  AVFormatContext* opened = nullptr;
  if (const int code = avformat_open_input(&opened, search.path.c_str(), nullptr, nullptr);
      code < 0) {
    result.error = "cannot open it: " + AvError(code);
    return result;
  }
  InputPtr input(opened);
  if (const int code = avformat_find_stream_info(input.get(), nullptr); code < 0) {
    result.error = "cannot read its streams: " + AvError(code);
    return result;
  }
  const bool wantsPictures =
      Wants(search, CutPointKind::kScene) || Wants(search, CutPointKind::kBlack);
  const bool wantsSound = Wants(search, CutPointKind::kSilence);
  const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int soundIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (wantsPictures && videoIndex < 0) {
    result.error = "it has no pictures to find scene changes or black frames in";
    return result;
  }
  if (wantsSound && soundIndex < 0) {
    result.error = "it has no sound to find silences in";
    return result;
  }

  // Times as the player shows them: from the file's start.
  const double offset =
      input->start_time != AV_NOPTS_VALUE ? input->start_time / double(AV_TIME_BASE) : 0.0;
  const double length = input->duration > 0 ? input->duration / double(AV_TIME_BASE) : 0.0;
  const double from = std::max(0.0, search.from);
  // An end not past the start means up to the file's end: to then lies so far beyond it that the
  // range checks do not stop the reading. progressEnd keeps the real length; when that is unknown
  // it is 0, and progress is called only once, at the end.
  const double to = search.to > from ? search.to : std::max(length, from) + 1e9;
  const double progressEnd = search.to > from ? search.to : length;

  Detector pictures, sound;
  // For silences alone the pictures are not decoded: their packets' times are enough to put
  // the points on frames.
  if (wantsPictures) {
    if (!OpenDecoder(input.get(), videoIndex, pictures, result.error)) return result;
    // Narrows to at most 320 pixels and never enlarges; h=-2 keeps the shape with an even height,
    // which suits yuv420p. 1920x1080 becomes 320x180. Both detectors join this one chain, so a
    // frame can carry the marks of both.
    std::string chain = "scale=w='min(iw,320)':h=-2:flags=fast_bilinear,format=yuv420p";
    char part[256];
    if (Wants(search, CutPointKind::kScene)) {
      std::snprintf(part, sizeof part, ",scdet=threshold=%g", search.settings.sceneThreshold);
      chain += part;
    }
    if (Wants(search, CutPointKind::kBlack)) {
      // d=0 makes the filter report black stretches however short. Stretch applies blackMinSeconds
      // later, once they are clipped to the range.
      std::snprintf(part, sizeof part, ",blackdetect=d=0:pic_th=%g:pix_th=%g",
                    search.settings.blackPicture, search.settings.blackPixel);
      chain += part;
    }
    if (!BuildGraph(pictures, input->streams[videoIndex], chain, result.error)) return result;
  }
  if (wantsSound) {
    if (!OpenDecoder(input.get(), soundIndex, sound, result.error)) return result;
    char chain[256];
    std::snprintf(chain, sizeof chain, "silencedetect=n=%gdB:d=%g", search.settings.silenceDb,
                  search.settings.silenceMinSeconds);
    if (!BuildGraph(sound, input->streams[soundIndex], chain, result.error)) return result;
  }
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const int index = static_cast<int>(i);
    // The video stream stays even when only silences are wanted, for its packets' times.
    // sound.streamIndex is -1 when sound is not wanted, so that stream is discarded too.
    if (index != videoIndex && index != sound.streamIndex) {
      input->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  if (from > 0.0) {
    // A little before the start, so the scene detector has the picture before it.
    const auto target = static_cast<std::int64_t>((from + offset - 1.0) * AV_TIME_BASE);
    avformat_seek_file(input.get(), -1, INT64_MIN, std::max<std::int64_t>(target, 0), target, 0);
  }

  Findings findings(search, from, to);
  FramePtr frame(av_frame_alloc());
  FramePtr filtered(av_frame_alloc());
  PacketPtr packet(av_packet_alloc());
  if (!frame || !filtered || !packet) {
    result.error = "no memory for the search";
    return result;
  }
  // What the detectors have let through, with what they found in it.
  const auto takeFiltered = [&](Detector& detector) {
    // One frame in may give none or several out, so the sink is emptied each time. Times use the
    // sink's own time base, which filters may change.
    while (av_buffersink_get_frame(detector.sink, filtered.get()) >= 0) {
      const double seconds =
          filtered->pts * av_q2d(av_buffersink_get_time_base(detector.sink)) - offset;
      if (&detector == &pictures) {
        findings.VideoFrame(filtered.get(), seconds);
      } else {
        findings.SoundFrame(filtered.get(), offset);
      }
      av_frame_unref(filtered.get());
    }
  };
  // Takes the frames the decoder has ready through the graph. With flushing, the graph is also
  // told that no more will come, so that the filters let go of what they hold.
  const auto drain = [&](Detector& detector, bool flushing) {
    if (!detector.codec) return;
    while (avcodec_receive_frame(detector.codec.get(), frame.get()) >= 0) {
      const AVStream* stream = input->streams[detector.streamIndex];
      const std::int64_t pts = frame->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE) {
        double duration = FrameDuration(frame.get()) * av_q2d(stream->time_base);
        if (detector.codec->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0) {
          // A sound frame's length follows from its samples: 1024 at 48000 a second last about
          // 0.021 seconds.
          duration = double(frame->nb_samples) / frame->sample_rate;
        }
        detector.lastEnd = pts * av_q2d(stream->time_base) - offset + duration;
      }
      // The graph goes by pts, which a decoded frame may lack; the decoder's best estimate takes
      // its place.
      frame->pts = pts;
      if (av_buffersrc_add_frame_flags(detector.source, frame.get(), 0) < 0) break;
      takeFiltered(detector);
    }
    if (flushing && av_buffersrc_add_frame_flags(detector.source, nullptr, 0) >= 0) {
      takeFiltered(detector);
    }
  };

  int read = 0;
  double reached = 0.0;
  while ((read = av_read_frame(input.get(), packet.get())) >= 0) {
    if (search.stopRequested && search.stopRequested()) {
      result.stopped = true;
      return result;
    }
    Detector* detector = packet->stream_index == pictures.streamIndex ? &pictures
                         : packet->stream_index == sound.streamIndex  ? &sound
                                                                      : nullptr;
    if (!detector && packet->stream_index == videoIndex && packet->pts != AV_NOPTS_VALUE) {
      const double seconds = packet->pts * av_q2d(input->streams[videoIndex]->time_base) - offset;
      if (seconds <= to + 1.0) findings.PictureTime(seconds);
      if (packet->duration > 0) {
        pictures.lastEnd = std::max(
            pictures.lastEnd,
            seconds + packet->duration * av_q2d(input->streams[videoIndex]->time_base));
      }
    }
    if (detector) {
      const AVStream* stream = input->streams[packet->stream_index];
      // dts stands in for a missing pts. With neither, seconds is -1, which neither ends the
      // reading nor moves the bar, and the packet is still decoded.
      const std::int64_t when = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      const double seconds =
          when != AV_NOPTS_VALUE ? when * av_q2d(stream->time_base) - offset : -1.0;
      if (seconds > to + 1.0) {
        av_packet_unref(packet.get());
        break;  // past the range, with a second's room for pictures shown out of order
      }
      // Packets come in decoding order, their times not always rising: the bar only grows.
      if (search.progress && progressEnd > from && seconds >= from) {
        // In a range from 10 to 30, a packet at 15 gives 0.25.
        const double fraction = std::min(1.0, (seconds - from) / (progressEnd - from));
        if (fraction > reached) {
          reached = fraction;
          search.progress(fraction);
        }
      }
      // A damaged packet is no reason to give up the search: the decoder goes on after it.
      if (avcodec_send_packet(detector->codec.get(), packet.get()) >= 0) drain(*detector, false);
    }
    av_packet_unref(packet.get());
  }
  // Leaving the loop past the range keeps read at 0 or above, so that way out does not count as a
  // failure.
  if (read < 0 && read != AVERROR_EOF) {
    result.error = "reading it failed: " + AvError(read);
    return result;
  }
  // Decoders may hold pictures back to put them in order. A null packet makes them give out the
  // rest, without which finds in the last frames would be lost.
  for (Detector* detector : {&pictures, &sound}) {
    if (!detector->codec) continue;
    avcodec_send_packet(detector->codec.get(), nullptr);
    drain(*detector, true);
  }
  result.points = findings.Finish(std::min(pictures.lastEnd, to), std::min(sound.lastEnd, to));
  // Only what was asked for: the pictures were read for silences too.
  std::erase_if(result.points, [&](const CutPoint& p) { return !Wants(search, p.kind); });
  if (search.progress) search.progress(1.0);
  result.ok = true;
  return result;
}

// Reads a list such as threshold=8,ends=1; keys not named keep their values, and empty text
// changes nothing. Items are applied in turn, so a repeated key takes its last value, and items
// before a refused one are already stored when it returns false.
bool ParseCutPointSettings(const std::string& text, CutPointSettings& settings,
                           std::string& error) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    at = comma + 1;
    const std::size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    double value = 0.0;
    const char* begin = eq == std::string::npos ? nullptr : item.data() + eq + 1;
    const char* end = item.data() + item.size();
    // The number must fill the rest of the item: 5x stops at the x and is refused. An empty value
    // has its own test, and isfinite refuses inf and nan, which from_chars accepts.
    if (!begin || std::from_chars(begin, end, value).ptr != end || begin == end ||
        !std::isfinite(value)) {
      error = "not KEY=NUMBER: " + item;
      return false;
    }
    struct Key {
      const char* name;
      double* field;
      double low, high;
    };
    // The table points to doubles, so the flag goes through one and is turned back after the
    // store: ends=0.5 or more means true.
    double ends = settings.stretchEnds ? 1.0 : 0.0;
    const Key keys[] = {
        {"threshold", &settings.sceneThreshold, 0.0, 100.0},
        {"min-scene", &settings.minSceneSeconds, 0.0, 36000.0},
        {"picture", &settings.blackPicture, 0.0, 1.0},
        {"pixel", &settings.blackPixel, 0.0, 1.0},
        {"min-black", &settings.blackMinSeconds, 0.0, 36000.0},
        {"noise", &settings.silenceDb, -200.0, 0.0},
        {"min-silence", &settings.silenceMinSeconds, 0.0, 36000.0},
        {"ends", &ends, 0.0, 1.0},
    };
    const Key* found = nullptr;
    for (const Key& k : keys) {
      if (key == k.name) found = &k;
    }
    if (!found) {
      error = "unknown setting " + key + " (threshold, min-scene, picture, pixel, min-black, "
              "noise, min-silence, ends)";
      return false;
    }
    // Both limits are themselves allowed: picture=1 passes, picture=1.1 does not.
    if (value < found->low || value > found->high) {
      char range[160];
      std::snprintf(range, sizeof range, "%s takes a value from %g to %g, not %g", key.c_str(),
                    found->low, found->high, value);
      error = range;
      return false;
    }
    *found->field = value;
    settings.stretchEnds = ends >= 0.5;
  }
  return true;
}

}  // namespace quillet::media
