// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_cut.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "copied_clip_check.h"
#include "copy_index.h"
#include "copy_planning.h"
#include "copy_source.h"
#include "copy_writer.h"
#include "idr_join.h"
#include "nal_units.h"
#include "seam_encoder.h"

namespace quillet::tools {

using copycut::CheckClip;
using copycut::ExactCodec;
using copycut::Group;
using copycut::HidesPictures;
using copycut::Index;
using copycut::kCannotSeek;
using copycut::NextDts;
using copycut::OpenSource;
using copycut::OpenWriter;
using copycut::Outcome;
using copycut::Plan;
using copycut::PlanExactCut;
using copycut::PlanKeyFrameCut;
using copycut::PrependHeaders;
using copycut::ReadPacket;
using copycut::ReencodeFromCleanPoint;
using copycut::ScanVideo;
using copycut::SeekTo;
using copycut::Source;
using copycut::WriteVideo;
using copycut::Writer;

namespace {

// Half a millisecond: a boundary given to six digits may sit that far from the frame it names.
constexpr double kBoundaryTolerance = 0.0005;

}  // namespace

// An unknown word returns false and leaves `mode` as the caller had it.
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

// Works in a fixed order: index the packets around the range, plan, encode the seams, then write
// head, copied packets and tail, and finally decode the result's joins. Everything the plan can
// refuse is refused before the writer opens. Source timestamps keep the stream's origin
// throughout; `offset` takes it off on writing, and the reported seconds take it off at the end.
// `ok` is set only after the written clip has passed its check.
CopyCutResult CutByCopy(const CopyCutRequest& request, const CutProgress& progress,
                        const CutCancelled& cancelled) {
  CopyCutResult result;
  // The libav log level is process-wide and stays at this setting after the call returns.
  av_log_set_level(AV_LOG_ERROR);
  // Every failure leaves through here, so no partial output stays at the path. It asks
  // `cancelled()` itself, because a callee such as CheckClip can stop on a cancel by returning
  // false without a reason.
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
    // The 1e-6 keeps floating-point noise just above a whole tick from rounding up to the next
    // one. With a 1/25 base, 2 s less the tolerance is 49.9875 ticks and gives 50.
    return source.origin +
           static_cast<std::int64_t>(std::ceil(seconds * base.den / base.num - 1e-6));
  };
  // At 30 fps in a 1/90000 base the second frame sits at tick 3000. Asked for as 0.033334 s it
  // would round up to 3001 and be missed; less the tolerance it gives 2956, and the frame is in.
  // The end is shifted the same way, so a clip ending at a time and one starting there place the
  // boundary alike.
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
    // Only the four interlaced orders are refused; progressive and unknown field orders go on.
    if (par->field_order == AV_FIELD_TT || par->field_order == AV_FIELD_BB ||
        par->field_order == AV_FIELD_TB || par->field_order == AV_FIELD_BT) {
      result.exactUnavailable = true;
      return fail("an exact cut does not encode interlaced video again; the key-frame cut can "
                  "split this video");
    }
  }

  // First reading: the packets from a little before the start to past the end.
  Index index;
  // One second in ticks; the stream's origin cancels out in the subtraction.
  const std::int64_t margin = toPts(1.0) - toPts(0.0);
  bool scanned = false;
  // The first try seeks to a second before the start, the second to the lowest possible timestamp.
  // The second reading is accepted wherever it begins, as there is nothing earlier to try.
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
    // An exact plan that failed with frames already found means the range has pictures but cannot
    // be cut exactly. With no frames the flag stays off.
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
  // The largest value of `hideFrom` stands for no hidden pictures, and no timestamp in the copy
  // loop then reaches it.
  const bool hidesPictures = plan.hideFrom != std::numeric_limits<std::int64_t>::max();
  if (!OpenWriter(source, request, w, plan.frames.front(), plan.frames.back(), plan.endPts,
                  hidesPictures, error))
    return fail(error);
  // The first shown picture becomes time zero: every video, audio and subtitle timestamp is moved
  // back by this much, rescaled to its own time base.
  const std::int64_t offset = plan.frames.front();
  const double firstSeconds = static_cast<double>(offset) * base.num / base.den;
  const double endSeconds = static_cast<double>(plan.endPts) * base.num / base.den;
  const std::int64_t delay = plan.reorderDelay;
  std::int64_t lastDts = std::numeric_limits<std::int64_t>::min();

  // The head: shown in order, decoded as early as the copied part needs.
  for (std::size_t i = 0; i < head.size(); ++i) {
    AVPacket* p = head[i].get();
    // The last head picture lasts until `dropBefore`, where the copied pictures take over. `dts`
    // has to be set while `pts` is still unshifted: with offset 9000 and delay 3600, a picture at
    // 9000 gets dts -3600 and then pts 0.
    const std::int64_t next = i + 1 < head.size() ? head[i + 1]->pts : plan.dropBefore;
    p->duration = next - p->pts;
    p->dts = p->pts - delay - offset;
    p->pts -= offset;
    lastDts = p->dts;
    if (!WriteVideo(w, p, base, error)) return fail(error);
  }

  // The copied middle with the audio of the whole clip.
  const bool copyVideo = plan.copyEnd > plan.copyFirst;
  // Starts from the same seek point as the index, so the nth video packet read here is the nth in
  // the index. `next` counts on that.
  if (!SeekTo(source, index.seekTs)) return fail(kCannotSeek);
  PacketPtr pkt = NewPacket();
  std::size_t next = 0;
  bool videoDone = !copyVideo;
  bool firstCopied = true;
  std::optional<IdrJoin> idrJoin;
  const AVCodecParameters* copiedPar = w.videoPar;
  const double audioEnd = endSeconds;
  std::unordered_map<int, bool> audioDone;
  for (const auto& [from, to] : w.audioMap) audioDone[from] = false;
  // True at once when no audio is mapped, so the loop then ends with the video. Subtitles never
  // keep it running.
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
      // The plan's positions, key flags and decode times all come from the index. A packet out of
      // step with it would get another picture's values, so the cut stops.
      if (next >= index.packets.size() || pkt->pts != index.packets[next].pts) {
        av_packet_unref(pkt.get());
        return fail("the video reads differently the second time");
      }
      const std::size_t i = next++;
      // Packets before `copyFirst` are read only to keep the count in step. Those shown before
      // `dropBefore` fall in the time the head already covers.
      if (i < plan.copyFirst || pkt->pts < plan.dropBefore) {
        av_packet_unref(pkt.get());
        continue;
      }
      // Reached when the last packet of the range was itself dropped just above, and so could not
      // end the video at the bottom of this branch.
      if (i >= plan.copyEnd) {
        av_packet_unref(pkt.get());
        videoDone = true;
        continue;
      }
      if (w.annexB) {
        // The filter takes the packet over and hands its result back in the same one. Each packet
        // in must give one out, since a request for more input also counts as failure.
        if (av_bsf_send_packet(w.annexB.get(), pkt.get()) < 0 ||
            av_bsf_receive_packet(w.annexB.get(), pkt.get()) < 0) {
          return fail("the start-code filter refused a packet");
        }
      }
      // A picture flagged as a key frame that does not decode on its own is no key frame of
      // the clip: a player or the clip check starting there would show broken pictures.
      if (!index.packets[i].key) pkt->flags &= ~AV_PKT_FLAG_KEY;
      // After pictures encoded again an H.264 copy must begin at an IDR (idr_join.h).
      if (firstCopied && !head.empty() && vs->codecpar->codec_id == AV_CODEC_ID_H264 &&
          !index.packets[i].marked) {
        idrJoin.emplace(copiedPar);
      }
      // Once made at the first copied packet, the join rewrites every later copied packet too, not
      // just the one at the seam.
      if (idrJoin && !idrJoin->Rewrite(pkt.get(), error)) {
        av_packet_unref(pkt.get());
        return fail(error);
      }
      // The decoder arrives here from separately encoded pictures, so the first copied packet
      // carries the copied stream's own headers. This comes after the rewrite, which sees the
      // packet without them.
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
      // The decode time is fitted to the last one written, which at the first copied packet is the
      // head's. If that puts it after the time the picture is shown, no valid packet can be made
      // and the cut fails.
      pkt->dts = NextDts(w, pkt->dts, lastDts);
      if (pkt->dts > pkt->pts) {
        av_packet_unref(pkt.get());
        return fail("the copied video's timestamps cannot be joined to the encoded start");
      }
      lastDts = pkt->dts;
      if (!WriteVideo(w, pkt.get(), base, error)) return fail(error);
      // Copying covers 0.3 to 0.85 of the progress: the 100th of 200 packets reports 0.575.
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
      // In milliseconds, with a clip from 10000 to 20000, a subtitle at 9000 lasting 3000 is cut
      // to 10000..12000 and written at 0 lasting 2000. One without a duration keeps none.
      const std::int64_t from = std::max(at, first);
      const std::int64_t to = pkt->duration > 0 ? std::min(at + pkt->duration, end) : 0;
      pkt->pts = pkt->dts = from - first;
      if (pkt->duration > 0) pkt->duration = to - from;
      pkt->stream_index = sub->second;
      av_packet_rescale_ts(pkt.get(), is->time_base, w.out->streams[sub->second]->time_base);
      // The muxer takes over the packet's reference, even on failure, so there is no unref on this
      // path.
      if (const int wrc = av_interleaved_write_frame(w.out.get(), pkt.get()); wrc < 0)
        return fail("cannot write " + request.output + ": " + WriteError(wrc));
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
    // An audio packet belongs to the clip that holds its middle, so one lying across a boundary is
    // not taken on both sides. A 1024-sample packet at 48 kHz starting at 9.990 s has its middle
    // at 10.0007 s and goes into a clip starting at 10 s.
    const double half = pkt->duration > 0 ? 0.5 * pkt->duration * av_q2d(ia->time_base) : 0.0;
    const double middle = ts * av_q2d(ia->time_base) + half;
    if (middle >= audioEnd) {
      av_packet_unref(pkt.get());
      // A track is finished only a full second past the end, so a late packet that still belongs
      // to the clip is not lost.
      if (middle >= audioEnd + 1.0) audioDone[si] = true;  // packets come roughly in order
      continue;
    }
    if (middle < firstSeconds) {
      av_packet_unref(pkt.get());
      continue;
    }
    // A first packet kept for its middle may start slightly before the first picture and so get a
    // small negative time.
    const std::int64_t shift = av_rescale_q(offset, base, ia->time_base);
    pkt->pts = pkt->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : pkt->pts - shift;
    pkt->dts = pkt->dts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : pkt->dts - shift;
    pkt->stream_index = mapped->second;
    av_packet_rescale_ts(pkt.get(), ia->time_base, w.out->streams[mapped->second]->time_base);
    if (const int wrc = av_interleaved_write_frame(w.out.get(), pkt.get()); wrc < 0)
      return fail("cannot write " + request.output + ": " + WriteError(wrc));
  }
  if (!videoDone && copyVideo) return fail("the input ended before the clip's last picture");

  // The tail after the copy.
  for (std::size_t i = 0; i < tail.size(); ++i) {
    AVPacket* p = tail[i].get();
    // The last tail picture lasts to the planned end. Here `pts` is shifted first, so the decode
    // time needs only the delay taken off, and is then fitted after the last copied one.
    const std::int64_t next = i + 1 < tail.size() ? tail[i + 1]->pts : plan.endPts;
    p->duration = next - p->pts;
    p->pts -= offset;
    p->dts = NextDts(w, p->pts - delay, lastDts);
    lastDts = p->dts;
    if (!WriteVideo(w, p, base, error)) return fail(error);
  }
  if (const int rc = av_write_trailer(w.out.get()); rc < 0)
    return fail("cannot write " + request.output + ": " + WriteError(rc));
  // Lets go of the output before CheckClip opens the same path for reading.
  w.out.reset();
  progress(0.9);

  // Decode the seams of what was written: the head and the first copied group, and the
  // last clean group before the tail to the end.
  const auto frames = static_cast<std::int64_t>(plan.frames.size());
  // With both bounds at `frames` every picture is decoded, which is what a clip with nothing
  // copied gets.
  std::int64_t checkFirst = frames, checkLastFrom = frames;
  if (copyVideo) {
    std::int64_t firstGroup = 0;
    std::optional<std::int64_t> lastClean;
    // `n` is a picture's position in the written clip, so dropped packets do not count. With 5
    // head pictures and 100 copied in clean groups of 25, `checkFirst` is 30 and `lastClean` ends
    // at 80; with a tail, 0 to 29 and 80 onward are decoded.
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
    // Without a clean group to restart from, the second part begins where the first ends and the
    // whole clip is decoded in one run.
    if (!tail.empty()) checkLastFrom = lastClean.value_or(checkFirst);
  }
  if (!CheckClip(request.output, frames, checkFirst, checkLastFrom, cancelled, error)) {
    result.undecodable = true;
    return fail(error);
  }

  result.ok = true;
  result.frames = frames;
  result.encodedFrames = static_cast<std::int64_t>(head.size() + tail.size());
  result.encodedAtStart = static_cast<std::int64_t>(head.size());
  // Taking off the origin returns to the clock of the request: an offset of 306000 ticks at
  // 1/90000 with origin 126000 reports 2.0 s.
  result.firstFrameSeconds = firstSeconds - static_cast<double>(source.origin) * base.num / base.den;
  result.endSeconds = endSeconds - static_cast<double>(source.origin) * base.num / base.den;
  result.durationSeconds = endSeconds - firstSeconds;
  progress(1.0);
  return result;
}

}  // namespace quillet::tools
