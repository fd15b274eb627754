// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_cut.h"

#include "av_compat.h"
#include "av_owners.h"
#include "cut_point.h"
#include "packed_pictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillet::tools {
namespace {

// Half a millisecond: a boundary given to six digits may sit that far from the frame it names.
constexpr double kBoundaryTolerance = 0.0005;

// --- what the first reading learns about the video ------------------------------------------

struct VideoPacket {
  std::int64_t pts = 0;
  std::int64_t dts = 0;
  std::int64_t duration = 0;
  bool key = false;         // a cut point: a picture that decodes on its own (cut_point.h)
  bool flaggedKey = false;  // flagged as a key frame by the container, whether or not `key`
  bool hidden = false;      // decoded for the pictures after it, never shown (an edit list)
  bool marked = false;      // a cut point by the codec's own marks, not by decoding
};

struct Source {
  InputPtr input;
  int video = -1;
  std::vector<int> audio;
  std::vector<int> subtitles;    // kept where the clip's container takes them
  std::vector<int> attachments;  // fonts and covers of Matroska files
  AVRational videoBase{1, 1};
  std::int64_t origin = 0;  // the file's first timestamp, in the video's time base
  std::unique_ptr<UnpackedReader> unpacked;  // AVI's packed B-frames, read one a packet
};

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

// Positions the reading just before `ts` (video time base), at a key frame; nothing to do at
// or before the start.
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
  std::vector<const AVStream*> streams(in->streams, in->streams + in->nb_streams);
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

// The same, and packed pictures read before the seek are dropped.
[[nodiscard]] bool SeekTo(Source& source, std::int64_t ts) {
  if (!SeekInput(source, ts)) return false;
  if (source.unpacked) source.unpacked->Reset();
  return true;
}

constexpr char kCannotSeek[] = "cannot go back in the input to read the clip's pictures";

// Groups in decoding order: each starts at a key frame and runs to the next.
struct Group {
  std::size_t first = 0;  // index of the key frame
  std::size_t end = 0;    // one past the last packet
  std::int64_t minPts = 0;  // earliest picture shown from the group
  bool clean = true;        // no leading pictures: nothing shown before the key frame
};

struct Index {
  std::vector<VideoPacket> packets;  // decoding order, from the seek point
  std::vector<Group> groups;
  bool reachedEnd = false;
  std::int64_t seekTs = 0;
};

void BuildGroups(Index& index) {
  index.groups.clear();
  for (std::size_t i = 0; i < index.packets.size(); ++i) {
    if (index.packets[i].key) {
      if (!index.groups.empty()) index.groups.back().end = i;
      Group g;
      g.first = i;
      g.minPts = index.packets[i].pts;
      index.groups.push_back(g);
    } else if (!index.groups.empty()) {
      Group& g = index.groups.back();
      g.minPts = std::min(g.minPts, index.packets[i].pts);
      if (index.packets[i].pts < index.packets[g.first].pts) g.clean = false;
    }
  }
  if (!index.groups.empty()) index.groups.back().end = index.packets.size();
}

// Some containers store no decoding times. They follow from the showing times: the k-th
// packet is decoded no later than the k-th picture shown, held back by the stream's
// reordering depth.
void FillDecodingTimes(Index& index) {
  auto& p = index.packets;
  if (std::all_of(p.begin(), p.end(), [](const VideoPacket& v) { return v.dts != AV_NOPTS_VALUE; }))
    return;
  std::vector<std::int64_t> sorted;
  for (const VideoPacket& v : p) sorted.push_back(v.pts);
  std::sort(sorted.begin(), sorted.end());
  std::size_t depth = 0;
  for (;; ++depth) {
    bool fits = true;
    for (std::size_t i = depth; i < p.size() && fits; ++i) fits = sorted[i - depth] <= p[i].pts;
    if (fits || depth + 1 >= p.size()) break;
  }
  const std::int64_t step = p.size() > 1 ? std::max<std::int64_t>(1, (sorted.back() - sorted.front()) /
                                                                         static_cast<std::int64_t>(p.size() - 1))
                                         : 1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i].dts = i >= depth ? sorted[i - depth]
                          : sorted[0] - static_cast<std::int64_t>(depth - i) * step;
  }
}

// Reads the video's packet facts from `seekTs` on, until a cut point at or after `stopPts`
// has its whole group read, or the file ends. A flagged picture whose marks leave it open is
// judged by decoding it and the pictures after it up to the next flagged one.
bool ScanVideo(Source& source, std::int64_t seekTs, std::int64_t stopPts, Index& index,
               const CutCancelled& cancelled, std::string& error) {
  index = Index{};
  index.seekTs = seekTs;
  if (!SeekTo(source, seekTs)) {
    error = kCannotSeek;
    return false;
  }
  PacketPtr pkt = NewPacket();
  const AVStream* stream = source.input->streams[source.video];
  std::vector<std::size_t> cutPoints;
  std::optional<std::size_t> judged;  // the flagged picture being judged, and its packets
  std::vector<PacketPtr> judging;
  const auto settle = [&] {
    if (!judged) return;
    std::vector<const AVPacket*> packets;
    for (const PacketPtr& p : judging) packets.push_back(p.get());
    index.packets[*judged].key = DecodesOnItsOwn(stream, packets);
    if (index.packets[*judged].key) cutPoints.push_back(*judged);
    judged.reset();
    judging.clear();
  };
  for (;;) {
    if (cancelled()) return false;
    const int rc = ReadPacket(source, pkt.get());
    if (rc == AVERROR_EOF) {
      index.reachedEnd = true;
      break;
    }
    if (rc < 0) {
      error = "cannot read the input: " + AvError(rc);
      return false;
    }
    if (pkt->stream_index != source.video) {
      av_packet_unref(pkt.get());
      continue;
    }
    VideoPacket vp;
    vp.pts = pkt->pts;
    vp.dts = pkt->dts;
    vp.duration = pkt->duration;
    vp.flaggedKey = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
    vp.hidden = (pkt->flags & AV_PKT_FLAG_DISCARD) != 0;
    if (vp.pts == AV_NOPTS_VALUE) {
      av_packet_unref(pkt.get());
      error = "the video carries packets without a presentation time";
      return false;
    }
    if (judged && (vp.flaggedKey || judging.size() >= kPicturesToJudge)) settle();
    const StartMark mark =
        vp.flaggedKey ? ReadStartMark(stream->codecpar, pkt.get()) : StartMark::kDoesNotStart;
    vp.key = vp.marked = mark == StartMark::kStarts;
    if (mark == StartMark::kDecodeToTell) judged = index.packets.size();
    if (judged) {
      judging.push_back(NewPacket());
      av_packet_ref(judging.back().get(), pkt.get());
    }
    av_packet_unref(pkt.get());
    if (vp.flaggedKey && !cutPoints.empty() && index.packets[cutPoints.back()].pts >= stopPts) {
      // The last cut point's group is complete: is it clean?
      const std::size_t last = cutPoints.back();
      bool clean = true;
      for (std::size_t i = last + 1; i < index.packets.size(); ++i) {
        if (index.packets[i].pts < index.packets[last].pts) clean = false;
      }
      if (clean) {
        if (judged == index.packets.size()) judged.reset();
        break;
      }
    }
    if (vp.key) cutPoints.push_back(index.packets.size());
    index.packets.push_back(vp);
  }
  settle();
  FillDecodingTimes(index);
  BuildGroups(index);
  return true;
}

// --- the plan --------------------------------------------------------------------------------

struct Plan {
  std::vector<std::int64_t> frames;      // the clip's pictures, display order (source pts)
  std::int64_t endPts = 0;               // just after the last picture
  std::vector<std::int64_t> head;        // pictures encoded again before the copy
  std::vector<std::int64_t> tail;        // and after it
  std::size_t copyFirst = 0, copyEnd = 0;  // decoding-order packets copied
  std::int64_t dropBefore = 0;           // copied packets shown before this are left out
  // Copied packets shown at or after this are carried only for the pictures before it that
  // lean on them, and hidden: they sit at the end of the clip's edit list for no time.
  std::int64_t hideFrom = std::numeric_limits<std::int64_t>::max();
  std::int64_t reorderDelay = 0;         // largest pts - dts among the copied packets
};

std::vector<std::int64_t> DisplayOrder(const Index& index) {
  std::vector<std::int64_t> pts;
  pts.reserve(index.packets.size());
  for (const VideoPacket& p : index.packets) pts.push_back(p.pts);
  std::sort(pts.begin(), pts.end());
  return pts;
}

// The time just after the picture shown at `pts`.
std::int64_t EndOfPicture(const Index& index, const std::vector<std::int64_t>& sorted,
                          std::int64_t pts) {
  const auto next = std::upper_bound(sorted.begin(), sorted.end(), pts);
  if (next != sorted.end()) return *next;
  for (const VideoPacket& p : index.packets) {
    if (p.pts == pts) return pts + std::max<std::int64_t>(p.duration, 1);
  }
  return pts + 1;
}

bool PlanKeyFrameCut(const Index& index, std::int64_t startPts, std::int64_t endPts,
                     bool endNoLater, bool endAtLastPicture, bool canHide, Plan& plan,
                     std::string& error) {
  const Group* first = nullptr;
  const Group* last = nullptr;
  const Group* lastBefore = nullptr;  // the last clean key frame at or before the end
  for (const Group& g : index.groups) {
    if (!g.clean) continue;
    const std::int64_t pts = index.packets[g.first].pts;
    if (!first && pts >= startPts) first = &g;
    if (first && &g != first && pts <= endPts) lastBefore = &g;
    if (first && !last && pts >= endPts) last = &g;
  }
  // Past the last picture there is nothing to hold back: the clip runs to the end.
  std::int64_t lastPts = std::numeric_limits<std::int64_t>::min();
  for (const VideoPacket& p : index.packets) lastPts = std::max(lastPts, p.pts);
  const bool pastTheEnd = !last && index.reachedEnd && endPts > lastPts;
  if (endNoLater && first && !pastTheEnd) {
    if (!lastBefore) {
      error = "a single group of pictures from the clip's start is longer than the clip may be";
      return false;
    }
    last = lastBefore;
  }
  if (!first || (last && last->first <= first->first)) {
    // Key frames that open a group whose pictures lean on the group before (an open GOP:
    // leading pictures, or an H.264 I picture that is no IDR) cannot start a copy.
    const std::int64_t stop = last ? index.packets[last->first].pts : endPts;
    const auto inside = [&](std::int64_t pts) { return pts >= startPts && pts < stop; };
    const bool openGroupInside =
        std::any_of(index.groups.begin(), index.groups.end(),
                    [&](const Group& g) {
                      return !g.clean && inside(index.packets[g.first].pts);
                    }) ||
        std::any_of(index.packets.begin(), index.packets.end(), [&](const VideoPacket& p) {
          return p.flaggedKey && !p.key && inside(p.pts);
        });
    error = openGroupInside
                ? "the key frames between the clip's start and end do not decode on their own "
                  "(open groups, or I pictures whose followers lean on earlier pictures), so no "
                  "key-frame cut can start there (choose the exact cut)"
                : "no key frame lies between the clip's start and end, so a key-frame cut "
                  "would be empty (choose the exact cut, or longer clips)";
    return false;
  }
  plan.copyFirst = first->first;
  plan.copyEnd = last ? last->first : index.packets.size();
  plan.dropBefore = index.packets[first->first].pts;
  if (endAtLastPicture && !endNoLater) {
    // Up to the last packet shown before the end, in decoding order: a picture's references
    // come before it, so these are all the pictures up to the end need. Only pictures that
    // wait in the decoder's reordering (B-frames' anchors) are shown past the end.
    std::optional<std::size_t> lastShown;
    for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
      if (index.packets[i].pts < endPts) lastShown = i;
    }
    if (lastShown) {
      plan.copyEnd = *lastShown + 1;
      if (canHide) plan.hideFrom = endPts;
    }
  }
  const bool endedEarly = last && plan.copyEnd < last->first;
  for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
    if (index.packets[i].pts < plan.hideFrom) plan.frames.push_back(index.packets[i].pts);
  }
  std::sort(plan.frames.begin(), plan.frames.end());
  const auto sorted = DisplayOrder(index);
  plan.endPts = last && !endedEarly ? index.packets[last->first].pts
                                    : EndOfPicture(index, sorted, plan.frames.back());
  return true;
}

bool PlanExactCut(const Index& index, AVCodecID codec, std::int64_t startPts,
                  std::int64_t endPts, Plan& plan, std::string& error) {
  const auto sorted = DisplayOrder(index);
  for (std::int64_t pts : sorted) {
    if (pts >= startPts && pts < endPts) plan.frames.push_back(pts);
  }
  if (plan.frames.empty()) {
    error = "the clip's range holds no video frame";
    return false;
  }
  const auto after = std::lower_bound(sorted.begin(), sorted.end(), endPts);
  if (after == sorted.end() && !index.reachedEnd) {
    error = "the video could not be read up to the clip's end";
    return false;
  }
  plan.endPts = after != sorted.end() ? *after : EndOfPicture(index, sorted, plan.frames.back());
  const std::int64_t firstPts = plan.frames.front();
  const std::int64_t lastPts = plan.frames.back();

  // The copy starts at the first key frame shown within the clip, and ends before the last
  // group whose pictures all lie at or after the clip's end, or at the end of the file.
  // An H.264 group's later pictures may refer to its leading ones, which the copy leaves out,
  // and after an encoded head the decoder joins a copy cleanly only at an IDR, which empties
  // its picture buffer (elsewhere the change of reordering depth loses a picture). Other
  // codecs' leading pictures are never referred to by the pictures after the key frame.
  const bool idrOnly = codec == AV_CODEC_ID_H264;
  std::optional<std::size_t> startGroup;
  for (std::size_t g = 0; g < index.groups.size(); ++g) {
    const std::int64_t pts = index.packets[index.groups[g].first].pts;
    if (idrOnly && (!index.groups[g].clean || !index.packets[index.groups[g].first].marked))
      continue;
    if (pts >= firstPts && pts <= lastPts) {
      startGroup = g;
      break;
    }
  }
  std::optional<std::size_t> copyEnd;
  if (startGroup) {
    const std::int64_t keyPts = index.packets[index.groups[*startGroup].first].pts;
    if (after == sorted.end()) {
      copyEnd = index.packets.size();
    } else {
      for (std::size_t g = *startGroup + 1; g < index.groups.size(); ++g) {
        if (index.groups[g].minPts > endPts) break;
        if (index.groups[g].minPts > keyPts) copyEnd = index.groups[g].first;
      }
    }
  }
  if (!startGroup || !copyEnd) {
    plan.head = plan.frames;  // no whole group inside: the clip is encoded again as a whole
    return true;
  }
  plan.copyFirst = index.groups[*startGroup].first;
  plan.copyEnd = *copyEnd;
  plan.dropBefore = index.packets[plan.copyFirst].pts;
  std::int64_t copiedEnd = endPts;
  if (plan.copyEnd < index.packets.size()) {
    for (const Group& g : index.groups) {
      if (g.first == plan.copyEnd) copiedEnd = g.minPts;
    }
  }
  for (std::int64_t pts : plan.frames) {
    if (pts < plan.dropBefore) plan.head.push_back(pts);
    else if (pts >= copiedEnd) plan.tail.push_back(pts);
  }
  // What is copied must be exactly the rest of the clip.
  std::vector<std::int64_t> copied;
  for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
    if (index.packets[i].pts >= plan.dropBefore) copied.push_back(index.packets[i].pts);
    plan.reorderDelay =
        std::max(plan.reorderDelay, index.packets[i].pts - index.packets[i].dts);
  }
  std::vector<std::int64_t> all = plan.head;
  all.insert(all.end(), copied.begin(), copied.end());
  all.insert(all.end(), plan.tail.begin(), plan.tail.end());
  std::sort(all.begin(), all.end());
  if (all != plan.frames) {
    error = "the video's pictures are not ordered in a way the exact cut can join";
    return false;
  }
  return true;
}

// --- encoding the seams again ------------------------------------------------------------------

bool ExactCodec(AVCodecID id) {
  return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_MPEG2VIDEO ||
         id == AV_CODEC_ID_MPEG4;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An encoder set up like the source: codec, profile, level, picture format, frame rate.
// No B-frames, so its packets come in showing order; its headers go in the stream.
bool OpenEncoder(const AVStream* st, const AVFrame* frame, CodecPtr& encoder,
                 std::string& error) {
  const AVCodecParameters* par = st->codecpar;
  const char* name = par->codec_id == AV_CODEC_ID_H264   ? "libx264"
                     : par->codec_id == AV_CODEC_ID_HEVC ? "libx265"
                     : par->codec_id == AV_CODEC_ID_MPEG2VIDEO ? "mpeg2video"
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
        {"baseline", "baseline"}, {"constrained baseline", "baseline"}, {"main", "main"},
        {"high", "high"},         {"high 10", "high10"},                {"high 4:2:2", "high422"},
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

enum class Outcome { kDone, kDecodeFault, kFailed, kCancelled };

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

// Encodes `wanted` again, decoding from the latest key frame that gives clean pictures: a key
// frame flagged in the file may not decode on its own, and then an earlier one is tried.
Outcome ReencodeFromCleanPoint(Source& source, const Index& index,
                               const std::vector<std::int64_t>& wanted,
                               std::vector<PacketPtr>& out, const CutCancelled& cancelled,
                               std::string& error) {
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

// --- writing -------------------------------------------------------------------------------

struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

bool IsAnnexB(const std::uint8_t* data, int size) {
  return size >= 4 && data[0] == 0 && data[1] == 0 &&
         (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}

// Whether an Annex B access unit carries a sequence parameter set.
bool HasParameterSet(const std::uint8_t* data, int size, AVCodecID codec) {
  for (int i = 0; i + 3 < size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      const int type = codec == AV_CODEC_ID_HEVC ? (data[i + 3] >> 1) & 0x3f : data[i + 3] & 0x1f;
      if ((codec == AV_CODEC_ID_HEVC && type == 33) || (codec == AV_CODEC_ID_H264 && type == 7))
        return true;
    }
  }
  return false;
}

// Puts the stream's headers in front of the first copied picture, so a decoder that was told
// other headers by the encoded head finds the source's again.
void PrependHeaders(AVPacket* pkt, const AVCodecParameters* par) {
  if (par->extradata_size <= 0) return;
  const std::uint8_t* extra = par->extradata;
  const int extraSize = par->extradata_size;
  if (par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_HEVC) {
    if (!IsAnnexB(extra, extraSize) || HasParameterSet(pkt->data, pkt->size, par->codec_id))
      return;
  } else if (pkt->size >= extraSize && std::equal(extra, extra + std::min(extraSize, 4),
                                                   pkt->data)) {
    return;
  } else if (!IsAnnexB(extra, extraSize)) {
    return;
  }
  PacketPtr joined = NewPacket();
  if (av_new_packet(joined.get(), extraSize + pkt->size) < 0) return;
  std::copy(extra, extra + extraSize, joined->data);
  std::copy(pkt->data, pkt->data + pkt->size, joined->data + extraSize);
  av_packet_copy_props(joined.get(), pkt);
  av_packet_unref(pkt);
  av_packet_move_ref(pkt, joined.get());
}

struct Writer {
  OutputPtr out;
  std::string path;
  int video = -1;
  std::unordered_map<int, int> audioMap;  // source stream -> output stream
  std::unordered_map<int, int> subtitleMap;
  BsfPtr annexB;                          // H.264/HEVC packets in start-code form
  const AVCodecParameters* videoPar = nullptr;  // as the copied packets are
  // AVI keeps no showing times: each picture takes the next slot of the frame rate, and the
  // muxer fills a skipped decoding time with an empty slot, a picture held one frame longer
  // that shifts every picture after it. Its pictures are written one slot after another.
  std::int64_t slot = 0;  // one frame in the video's time base; 0: times are kept
};

// The decoding time of the next picture written after one at `lastDts`, from its own.
std::int64_t NextDts(const Writer& w, std::int64_t dts, std::int64_t lastDts) {
  if (lastDts == std::numeric_limits<std::int64_t>::min()) return dts;
  if (w.slot > 0) return lastDts + w.slot;
  return std::max(dts, lastDts + 1);
}

// What a copy keeps besides the pictures and the sound: the file's and the video's tags, the
// video's side data (its rotation), subtitles and attachments where the container takes them,
// and the chapters the clip reaches, cut to it. `firstPts` and `endPts` (video time base) bound
// the clip; `lastPts` is its last picture.
void KeepTheRest(const Source& source, AVFormatContext* out, AVStream* ov, Writer& w,
                 std::int64_t firstPts, std::int64_t lastPts, std::int64_t endPts) {
  const AVFormatContext* in = source.input.get();
  const AVStream* iv = in->streams[source.video];
  av_dict_copy(&out->metadata, in->metadata, 0);
  av_dict_copy(&ov->metadata, iv->metadata, 0);
  ov->disposition = iv->disposition;
  CopyStreamSideData(iv, ov);
  const std::string muxer = out->oformat->name;
  for (int si : source.subtitles) {
    const AVStream* is = in->streams[si];
    // Only where the container says it takes the codec: a refused header would lose the clip.
    if (avformat_query_codec(out->oformat, is->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
      continue;
    AVStream* os = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(os->codecpar, is->codecpar);
    os->codecpar->codec_tag = 0;
    os->time_base = is->time_base;
    av_dict_copy(&os->metadata, is->metadata, 0);
    os->disposition = is->disposition;
    w.subtitleMap[si] = os->index;
  }
  if (muxer == "matroska") {
    for (int ai : source.attachments) {
      const AVStream* ia = in->streams[ai];
      AVStream* oa = avformat_new_stream(out, nullptr);
      avcodec_parameters_copy(oa->codecpar, ia->codecpar);
      av_dict_copy(&oa->metadata, ia->metadata, 0);
    }
  }
  const AVRational base = iv->time_base;
  std::vector<AVChapter*> kept;
  for (unsigned i = 0; i < in->nb_chapters; ++i) {
    const AVChapter* c = in->chapters[i];
    const std::int64_t start = av_rescale_q(c->start, c->time_base, base);
    const std::int64_t end = av_rescale_q(c->end, c->time_base, base);
    // A chapter begins with the first picture at or after its start: one that begins after
    // the clip's last picture is the next clip's, however little of its time the clip holds.
    if (end <= firstPts || start > lastPts) continue;
    auto* copy = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!copy) break;
    copy->id = c->id;
    copy->time_base = base;
    copy->start = std::max(start, firstPts) - firstPts;
    copy->end = std::min(end, endPts) - firstPts;
    av_dict_copy(&copy->metadata, c->metadata, 0);
    kept.push_back(copy);
  }
  // The last chapter runs to the clip's end, with no gap after it.
  if (!kept.empty()) kept.back()->end = endPts - firstPts;
  if (!kept.empty()) {
    // Freed with the output context, as the muxers' own chapters are.
    out->chapters = static_cast<AVChapter**>(av_calloc(kept.size(), sizeof(AVChapter*)));
    if (out->chapters) {
      std::copy(kept.begin(), kept.end(), out->chapters);
      out->nb_chapters = static_cast<unsigned>(kept.size());
    } else {
      for (AVChapter* c : kept) {
        av_dict_free(&c->metadata);
        av_free(c);
      }
    }
  }
}

bool OpenWriter(Source& source, const CopyCutRequest& request, Writer& w, std::int64_t firstPts,
                std::int64_t lastPts, std::int64_t endPts, bool hidesPictures,
                std::string& error) {
  AVFormatContext* raw = nullptr;
  const std::string path = !request.output.empty() && request.output[0] == '/'
                               ? request.output
                               : "./" + request.output;
  w.path = request.output;
  int rc = avformat_alloc_output_context2(
      &raw, nullptr, request.muxer.empty() ? nullptr : request.muxer.c_str(), path.c_str());
  if (rc < 0 || !raw) {
    error = "no container format for " + request.output + ": " + AvError(rc);
    return false;
  }
  w.out.reset(raw);
  const AVStream* iv = source.input->streams[source.video];
  const AVCodecID codec = iv->codecpar->codec_id;
  w.videoPar = source.unpacked ? source.unpacked->Parameters() : iv->codecpar;
  if (codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC) {
    const AVBitStreamFilter* f =
        av_bsf_get_by_name(codec == AV_CODEC_ID_H264 ? "h264_mp4toannexb" : "hevc_mp4toannexb");
    AVBSFContext* b = nullptr;
    if (!f || av_bsf_alloc(f, &b) < 0) {
      error = "the start-code filter is missing";
      return false;
    }
    w.annexB.reset(b);
    avcodec_parameters_copy(b->par_in, iv->codecpar);
    b->time_base_in = iv->time_base;
    if ((rc = av_bsf_init(b)) < 0) {
      error = "the start-code filter refused the video: " + AvError(rc);
      return false;
    }
    w.videoPar = b->par_out;
  }
  AVStream* ov = avformat_new_stream(raw, nullptr);
  avcodec_parameters_copy(ov->codecpar, w.videoPar);
  ov->codecpar->codec_tag = 0;
  const std::string muxer = raw->oformat->name;
  const bool isoMedia = muxer.find("mp4") != std::string::npos ||
                        muxer.find("mov") != std::string::npos;
  // Headers change within the stream at the seams: the sample entry must say so.
  if (isoMedia && codec == AV_CODEC_ID_H264) ov->codecpar->codec_tag = MKTAG('a', 'v', 'c', '3');
  if (isoMedia && codec == AV_CODEC_ID_HEVC) ov->codecpar->codec_tag = MKTAG('h', 'e', 'v', '1');
  ov->time_base = iv->time_base;
  // Given a frame rate, the muxer gives a packet without a duration one frame: the hidden
  // pictures at a clip's end must take no time, or the edit list would show them. The
  // samples' own durations still state the rate.
  if (!hidesPictures) {
    ov->avg_frame_rate = iv->avg_frame_rate;
    ov->r_frame_rate = iv->r_frame_rate;
  }
  ov->sample_aspect_ratio = iv->sample_aspect_ratio;
  w.video = ov->index;
  if (muxer == "avi") {
    const AVRational rate = iv->avg_frame_rate.num > 0 ? iv->avg_frame_rate : iv->r_frame_rate;
    w.slot = rate.num > 0 && rate.den > 0
                 ? std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), iv->time_base))
                 : 1;
  }
  for (int a : source.audio) {
    const AVStream* ia = source.input->streams[a];
    if (avformat_query_codec(raw->oformat, ia->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
      continue;  // the container cannot hold it
    AVStream* oa = avformat_new_stream(raw, nullptr);
    avcodec_parameters_copy(oa->codecpar, ia->codecpar);
    oa->codecpar->codec_tag = 0;
    oa->time_base = ia->time_base;
    av_dict_copy(&oa->metadata, ia->metadata, 0);
    oa->disposition = ia->disposition;
    w.audioMap[a] = oa->index;
  }
  KeepTheRest(source, raw, ov, w, firstPts, lastPts, endPts);
  if (!(raw->oformat->flags & AVFMT_NOFILE)) {
    if ((rc = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
      error = "cannot write " + request.output + ": " + AvError(rc);
      return false;
    }
  }
  if ((rc = avformat_write_header(raw, nullptr)) < 0) {
    error = "the container refused the streams: " + AvError(rc);
    return false;
  }
  return true;
}

bool WriteVideo(Writer& w, AVPacket* pkt, AVRational base, std::string& error) {
  pkt->stream_index = w.video;
  av_packet_rescale_ts(pkt, base, w.out->streams[w.video]->time_base);
  const int rc = av_interleaved_write_frame(w.out.get(), pkt);
  if (rc < 0) {
    error = "cannot write " + w.path + ": " + AvError(rc);
    return false;
  }
  return true;
}

// --- checking the written clip by decoding it -------------------------------------------------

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

// Whether the clip's container can carry pictures it never shows at its end: MP4 and MOV,
// whose edit list ends where the shown pictures do.
bool HidesPictures(const CopyCutRequest& request) {
  const AVOutputFormat* format = av_guess_format(
      request.muxer.empty() ? nullptr : request.muxer.c_str(), request.output.c_str(), nullptr);
  if (!format) return false;
  const std::string name = format->name;
  return name == "mp4" || name == "mov" || name == "ipod" || name == "3gp" || name == "3g2";
}

}  // namespace

bool ParseCopyCut(const std::string& word, CopyCut& mode) {
  if (word == "keyframe") {
    mode = CopyCut::kKeyFrame;
    return true;
  }
  if (word == "exact") {
    mode = CopyCut::kExact;
    return true;
  }
  return false;
}

CopyCutResult CutByCopy(const CopyCutRequest& request, const CutProgress& progress,
                        const CutCancelled& cancelled) {
  CopyCutResult result;
  av_log_set_level(AV_LOG_ERROR);
  const auto fail = [&](std::string error) {
    result.error = std::move(error);
    result.cancelled = result.cancelled || cancelled();
    ::unlink(request.output.c_str());
    return result;
  };
  Source source;
  std::string error;
  if (!OpenSource(request.input, source, error)) return fail(error);
  const AVStream* vs = source.input->streams[source.video];
  const AVRational base = source.videoBase;
  // The first tick at or after the time: in a time base as coarse as AVI's (one frame), the
  // nearest tick may be the picture before the bound.
  const auto toPts = [&](double seconds) {
    return source.origin +
           static_cast<std::int64_t>(std::ceil(seconds * base.den / base.num - 1e-6));
  };
  const std::int64_t startPts = toPts(request.startSeconds - kBoundaryTolerance);
  const std::int64_t endPts = toPts(request.startSeconds + request.lengthSeconds - kBoundaryTolerance);

  if (request.mode == CopyCut::kExact) {
    const AVCodecParameters* par = vs->codecpar;
    const char* codecName = avcodec_get_name(par->codec_id);
    if (!ExactCodec(par->codec_id)) {
      result.exactUnavailable = true;
      return fail(std::string("an exact cut cannot encode ") + codecName +
                  " video again; the key-frame cut can split this video");
    }
    if (par->field_order == AV_FIELD_TT || par->field_order == AV_FIELD_BB ||
        par->field_order == AV_FIELD_TB || par->field_order == AV_FIELD_BT) {
      result.exactUnavailable = true;
      return fail("an exact cut does not encode interlaced video again; the key-frame cut can "
                  "split this video");
    }
  }

  // First reading: the packets from a little before the start to past the end.
  Index index;
  const std::int64_t margin = toPts(1.0) - toPts(0.0);
  bool scanned = false;
  for (int attempt = 0; attempt < 2 && !scanned; ++attempt) {
    const std::int64_t seekTs =
        attempt == 0 ? startPts - margin : std::numeric_limits<std::int64_t>::min();
    if (!ScanVideo(source, seekTs, endPts, index, cancelled, error)) {
      if (cancelled()) {
        result.cancelled = true;
        return fail("cancelled");
      }
      return fail(error);
    }
    // The reading must begin at a key frame at or before the start, or at the file's start.
    scanned = attempt == 1 || (!index.groups.empty() && index.groups.front().first == 0 &&
                               index.packets[0].pts <= startPts);
  }
  if (index.packets.empty()) return fail("the video holds no picture at the clip's start");
  progress(0.1);

  Plan plan;
  const bool planned = request.mode == CopyCut::kKeyFrame
                           ? PlanKeyFrameCut(index, startPts, endPts, request.endNoLaterThanAsked,
                                             request.endAtLastPicture, HidesPictures(request),
                                             plan, error)
                           : PlanExactCut(index, vs->codecpar->codec_id, startPts, endPts,
                                          plan, error);
  if (!planned) {
    if (request.mode == CopyCut::kExact && plan.frames.empty() == false) result.exactUnavailable = true;
    if (request.mode == CopyCut::kKeyFrame) result.noKeyFrameInRange = true;
    return fail(error);
  }

  // The seams, encoded again before anything is written.
  std::vector<PacketPtr> head, tail;
  for (auto* part : {&plan.head, &plan.tail}) {
    if (part->empty()) continue;
    std::vector<PacketPtr>& packets = part == &plan.head ? head : tail;
    const Outcome o = ReencodeFromCleanPoint(source, index, *part, packets, cancelled, error);
    if (o == Outcome::kCancelled) {
      result.cancelled = true;
      return fail("cancelled");
    }
    if (o != Outcome::kDone) {
      result.exactUnavailable = true;
      return fail(error + "; the key-frame cut can split this video");
    }
  }
  progress(0.3);

  Writer w;
  const bool hidesPictures = plan.hideFrom != std::numeric_limits<std::int64_t>::max();
  if (!OpenWriter(source, request, w, plan.frames.front(), plan.frames.back(), plan.endPts,
                  hidesPictures, error))
    return fail(error);
  const std::int64_t offset = plan.frames.front();
  const double firstSeconds = static_cast<double>(offset) * base.num / base.den;
  const double endSeconds = static_cast<double>(plan.endPts) * base.num / base.den;
  const std::int64_t delay = plan.reorderDelay;
  std::int64_t lastDts = std::numeric_limits<std::int64_t>::min();

  // The head: shown in order, decoded as early as the copied part needs.
  for (std::size_t i = 0; i < head.size(); ++i) {
    AVPacket* p = head[i].get();
    const std::int64_t next = i + 1 < head.size() ? head[i + 1]->pts : plan.dropBefore;
    p->duration = next - p->pts;
    p->dts = p->pts - delay - offset;
    p->pts -= offset;
    lastDts = p->dts;
    if (!WriteVideo(w, p, base, error)) return fail(error);
  }

  // The copied middle with the audio of the whole clip.
  const bool copyVideo = plan.copyEnd > plan.copyFirst;
  if (!SeekTo(source, index.seekTs)) return fail(kCannotSeek);
  PacketPtr pkt = NewPacket();
  std::size_t next = 0;
  bool videoDone = !copyVideo;
  bool firstCopied = true;
  const AVCodecParameters* copiedPar = w.videoPar;
  const double audioEnd = endSeconds;
  std::unordered_map<int, bool> audioDone;
  for (const auto& [from, to] : w.audioMap) audioDone[from] = false;
  const auto allAudioDone = [&] {
    return std::all_of(audioDone.begin(), audioDone.end(), [](const auto& e) { return e.second; });
  };
  const std::size_t copyCount = plan.copyEnd - plan.copyFirst;
  while (!(videoDone && allAudioDone())) {
    if (cancelled()) {
      result.cancelled = true;
      return fail("cancelled");
    }
    const int rc = ReadPacket(source, pkt.get());
    if (rc == AVERROR_EOF) break;
    if (rc < 0) return fail("cannot read the input: " + AvError(rc));
    const int si = pkt->stream_index;
    if (si == source.video) {
      if (videoDone) {
        av_packet_unref(pkt.get());
        continue;
      }
      if (next >= index.packets.size() || pkt->pts != index.packets[next].pts) {
        av_packet_unref(pkt.get());
        return fail("the video reads differently the second time");
      }
      const std::size_t i = next++;
      if (i < plan.copyFirst || pkt->pts < plan.dropBefore) {
        av_packet_unref(pkt.get());
        continue;
      }
      if (i >= plan.copyEnd) {
        av_packet_unref(pkt.get());
        videoDone = true;
        continue;
      }
      if (w.annexB) {
        if (av_bsf_send_packet(w.annexB.get(), pkt.get()) < 0 ||
            av_bsf_receive_packet(w.annexB.get(), pkt.get()) < 0) {
          return fail("the start-code filter refused a packet");
        }
      }
      // A picture flagged as a key frame that does not decode on its own is no key frame of
      // the clip: a player or the clip check starting there would show broken pictures.
      if (!index.packets[i].key) pkt->flags &= ~AV_PKT_FLAG_KEY;
      if (firstCopied && !head.empty()) PrependHeaders(pkt.get(), copiedPar);
      firstCopied = false;
      pkt->dts = index.packets[i].dts;
      if (pkt->pts >= plan.hideFrom) {
        // Decoded for the pictures before the end, never shown: at the edit list's end, for
        // no time.
        pkt->pts = plan.endPts;
        pkt->duration = 0;
      }
      pkt->pts -= offset;
      pkt->dts -= offset;
      pkt->dts = NextDts(w, pkt->dts, lastDts);
      if (pkt->dts > pkt->pts) {
        av_packet_unref(pkt.get());
        return fail("the copied video's timestamps cannot be joined to the encoded start");
      }
      lastDts = pkt->dts;
      if (!WriteVideo(w, pkt.get(), base, error)) return fail(error);
      progress(0.3 + 0.55 * static_cast<double>(i - plan.copyFirst + 1) / copyCount);
      if (i + 1 == plan.copyEnd) videoDone = true;
      continue;
    }
    if (const auto sub = w.subtitleMap.find(si); sub != w.subtitleMap.end()) {
      // Each subtitle the clip's time reaches, its start and end cut to the clip.
      const AVStream* is = source.input->streams[si];
      const std::int64_t first = av_rescale_q(offset, base, is->time_base);
      const std::int64_t end = av_rescale_q(plan.endPts, base, is->time_base);
      const std::int64_t at = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
      if (at == AV_NOPTS_VALUE || at >= end || at + std::max<std::int64_t>(pkt->duration, 0) <= first) {
        av_packet_unref(pkt.get());
        continue;
      }
      const std::int64_t from = std::max(at, first);
      const std::int64_t to = pkt->duration > 0 ? std::min(at + pkt->duration, end) : 0;
      pkt->pts = pkt->dts = from - first;
      if (pkt->duration > 0) pkt->duration = to - from;
      pkt->stream_index = sub->second;
      av_packet_rescale_ts(pkt.get(), is->time_base, w.out->streams[sub->second]->time_base);
      if (const int wrc = av_interleaved_write_frame(w.out.get(), pkt.get()); wrc < 0)
        return fail("cannot write " + request.output + ": " + AvError(wrc));
      continue;
    }
    const auto mapped = w.audioMap.find(si);
    if (mapped == w.audioMap.end() || audioDone[si]) {
      av_packet_unref(pkt.get());
      continue;
    }
    const AVStream* ia = source.input->streams[si];
    const std::int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    if (ts == AV_NOPTS_VALUE) {
      av_packet_unref(pkt.get());
      continue;
    }
    const double half = pkt->duration > 0 ? 0.5 * pkt->duration * av_q2d(ia->time_base) : 0.0;
    const double middle = ts * av_q2d(ia->time_base) + half;
    if (middle >= audioEnd) {
      av_packet_unref(pkt.get());
      if (middle >= audioEnd + 1.0) audioDone[si] = true;  // packets come roughly in order
      continue;
    }
    if (middle < firstSeconds) {
      av_packet_unref(pkt.get());
      continue;
    }
    const std::int64_t shift = av_rescale_q(offset, base, ia->time_base);
    pkt->pts = pkt->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : pkt->pts - shift;
    pkt->dts = pkt->dts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : pkt->dts - shift;
    pkt->stream_index = mapped->second;
    av_packet_rescale_ts(pkt.get(), ia->time_base, w.out->streams[mapped->second]->time_base);
    if (const int wrc = av_interleaved_write_frame(w.out.get(), pkt.get()); wrc < 0)
      return fail("cannot write " + request.output + ": " + AvError(wrc));
  }
  if (!videoDone && copyVideo) return fail("the input ended before the clip's last picture");

  // The tail after the copy.
  for (std::size_t i = 0; i < tail.size(); ++i) {
    AVPacket* p = tail[i].get();
    const std::int64_t next = i + 1 < tail.size() ? tail[i + 1]->pts : plan.endPts;
    p->duration = next - p->pts;
    p->pts -= offset;
    p->dts = NextDts(w, p->pts - delay, lastDts);
    lastDts = p->dts;
    if (!WriteVideo(w, p, base, error)) return fail(error);
  }
  if (const int rc = av_write_trailer(w.out.get()); rc < 0)
    return fail("cannot write " + request.output + ": " + AvError(rc));
  w.out.reset();
  progress(0.9);

  // Decode the seams of what was written: the head and the first copied group, and the
  // last clean group before the tail to the end.
  const auto frames = static_cast<std::int64_t>(plan.frames.size());
  std::int64_t checkFirst = frames, checkLastFrom = frames;
  if (copyVideo) {
    std::int64_t firstGroup = 0;
    std::optional<std::int64_t> lastClean;
    std::int64_t n = static_cast<std::int64_t>(head.size());
    bool passedFirst = false;
    for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
      if (index.packets[i].pts < plan.dropBefore) continue;
      if (i > plan.copyFirst && index.packets[i].key) {
        passedFirst = true;
        for (const Group& g : index.groups) {
          if (g.first == i && g.clean) lastClean = n;
        }
      }
      if (!passedFirst) ++firstGroup;
      ++n;
    }
    checkFirst = static_cast<std::int64_t>(head.size()) + firstGroup;
    if (!tail.empty()) checkLastFrom = lastClean.value_or(checkFirst);
  }
  if (!CheckClip(request.output, frames, checkFirst, checkLastFrom, cancelled, error)) {
    result.undecodable = true;
    return fail(error);
  }

  result.ok = true;
  result.frames = frames;
  result.encodedFrames = static_cast<std::int64_t>(head.size() + tail.size());
  result.firstFrameSeconds = firstSeconds - static_cast<double>(source.origin) * base.num / base.den;
  result.endSeconds = endSeconds - static_cast<double>(source.origin) * base.num / base.den;
  result.durationSeconds = endSeconds - firstSeconds;
  progress(1.0);
  return result;
}

}  // namespace quillet::tools
