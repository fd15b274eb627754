// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_writer.h"

extern "C" {
#include <libavcodec/bsf.h>
}

#include <algorithm>
#include <vector>

#include "av_compat.h"

namespace quillet::tools::copycut {
namespace {

// A stream of `out` that carries `in`'s packets as they are, with its tags and disposition;
// its index.
int AddCopyOf(AVFormatContext* out, const AVStream* in) {
  AVStream* copy = avformat_new_stream(out, nullptr);
  avcodec_parameters_copy(copy->codecpar, in->codecpar);
  copy->codecpar->codec_tag = 0;
  copy->time_base = in->time_base;
  av_dict_copy(&copy->metadata, in->metadata, 0);
  copy->disposition = in->disposition;
  return copy->index;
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
    w.subtitleMap[si] = AddCopyOf(out, is);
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

}  // namespace

// The decoding time of the next picture written after one at `lastDts`, from its own.
std::int64_t NextDts(const Writer& w, std::int64_t dts, std::int64_t lastDts) {
  if (lastDts == std::numeric_limits<std::int64_t>::min()) return dts;
  if (w.slot > 0) return lastDts + w.slot;
  return std::max(dts, lastDts + 1);
}

bool OpenWriter(Source& source, const CopyCutRequest& request, Writer& w, std::int64_t firstPts,
                std::int64_t lastPts, std::int64_t endPts, bool hidesPictures, std::string& error) {
  AVFormatContext* raw = nullptr;
  const std::string path =
      !request.output.empty() && request.output[0] == '/' ? request.output : "./" + request.output;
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
  const bool isoMedia =
      muxer.find("mp4") != std::string::npos || muxer.find("mov") != std::string::npos;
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
    w.audioMap[a] = AddCopyOf(raw, ia);
  }
  KeepTheRest(source, raw, ov, w, firstPts, lastPts, endPts);
  if (!(raw->oformat->flags & AVFMT_NOFILE)) {
    if ((rc = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
      error = "cannot write " + request.output + ": " + WriteError(rc);
      return false;
    }
  }
  if ((rc = avformat_write_header(raw, nullptr)) < 0) {
    error = "the container refused the streams: " + WriteError(rc);
    return false;
  }
  return true;
}

bool WriteVideo(Writer& w, AVPacket* pkt, AVRational base, std::string& error) {
  pkt->stream_index = w.video;
  av_packet_rescale_ts(pkt, base, w.out->streams[w.video]->time_base);
  const int rc = av_interleaved_write_frame(w.out.get(), pkt);
  if (rc < 0) {
    error = "cannot write " + w.path + ": " + WriteError(rc);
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

}  // namespace quillet::tools::copycut
