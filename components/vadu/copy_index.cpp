// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_index.h"

#include <algorithm>
#include <optional>

#include "cut_point.h"
#include "idr_join.h"

namespace quillet::tools::copycut {
namespace {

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
  const std::int64_t step =
      p.size() > 1 ? std::max<std::int64_t>(1, (sorted.back() - sorted.front()) /
                                                   static_cast<std::int64_t>(p.size() - 1))
                   : 1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i].dts =
        i >= depth ? sorted[i - depth] : sorted[0] - static_cast<std::int64_t>(depth - i) * step;
  }
}

}  // namespace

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
  const bool h264 = stream->codecpar->codec_id == AV_CODEC_ID_H264;
  std::optional<IdrJoin> join;
  if (h264) join.emplace(stream->codecpar);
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
    // Whether it decodes on its own is judged below; whether it can become an IDR is read
    // here, and every flagged picture brings the parameter sets it carries.
    if (h264 && vp.flaggedKey) vp.joinable = join->CanBecomeIdr(pkt.get()) && !vp.marked;
    if (h264) vp.reference = IsReferencePicture(stream->codecpar, pkt.get());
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

}  // namespace quillet::tools::copycut
