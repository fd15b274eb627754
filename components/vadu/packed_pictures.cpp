// SPDX-License-Identifier: GPL-3.0-or-later
#include "packed_pictures.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace quillet::tools {
namespace {

constexpr int kPacketsToLookAt = 64;

// Where the next picture (VOP) start code lies at or after `from`; -1 for none.
int NextPictureStart(const AVPacket* p, int from) {
  // The bound leaves room for the byte after the start code, whose top two bits PictureType reads.
  for (int i = from; i + 4 < p->size; ++i) {
    if (p->data[i] == 0 && p->data[i + 1] == 0 && p->data[i + 2] == 1 && p->data[i + 3] == 0xb6)
      return i;
  }
  return -1;
}

// The picture's coding type: 0 I, 1 P, 2 B, 3 S; -1 without a picture.
int PictureType(const AVPacket* p) {
  const int at = NextPictureStart(p, 0);
  return at >= 0 ? p->data[at + 4] >> 6 : -1;
}

bool IsBPicture(const AVPacket* p) { return PictureType(p) == 2; }

}  // namespace

bool UnpackedReader::Needed(AVFormatContext* in, int video) {
  if (std::string_view(in->iformat->name) != "avi" ||
      in->streams[video]->codecpar->codec_id != AV_CODEC_ID_MPEG4)
    return false;
  PacketPtr pkt = NewPacket();
  bool packed = false;
  // Only video packets count towards the limit, and the first one with two pictures settles it.
  for (int seen = 0; seen < kPacketsToLookAt && !packed && av_read_frame(in, pkt.get()) >= 0;) {
    if (pkt->stream_index == video) {
      ++seen;
      const int first = NextPictureStart(pkt.get(), 0);
      packed = first >= 0 && NextPictureStart(pkt.get(), first + 4) >= 0;
    }
    av_packet_unref(pkt.get());
  }
  const std::int64_t start = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time;
  avformat_seek_file(in, -1, std::numeric_limits<std::int64_t>::min(), start, start, 0);
  return packed;
}

bool UnpackedReader::Open(AVFormatContext* in, int video, std::string& error) {
  in_ = in;
  video_ = video;
  const AVBitStreamFilter* filter = av_bsf_get_by_name("mpeg4_unpack_bframes");
  AVBSFContext* raw = nullptr;
  if (!filter || av_bsf_alloc(filter, &raw) < 0) {
    error = "the filter that unpacks packed B-frames is missing";
    return false;
  }
  // Owned from here on, so a failed init below frees it too.
  bsf_.reset(raw);
  avcodec_parameters_copy(raw->par_in, in->streams[video]->codecpar);
  raw->time_base_in = in->streams[video]->time_base;
  if (const int rc = av_bsf_init(raw); rc < 0) {
    error = "the video's packed B-frames cannot be unpacked: " + AvError(rc);
    return false;
  }
  return true;
}

void UnpackedReader::Reset() {
  av_bsf_flush(bsf_.get());
  waiting_.clear();
  ready_.clear();
  ended_ = false;
}

void UnpackedReader::Take(PacketPtr picture) {
  // A B picture takes the empty picture's place and with it the index's key flag, which
  // writers set on the empty one: no picture but an I picture starts a decode.
  if (PictureType(picture.get()) != 0) picture->flags &= ~AV_PKT_FLAG_KEY;
  if (IsBPicture(picture.get())) {
    picture->pts = picture->dts;
    (waiting_.empty() ? ready_ : waiting_).push_back(std::move(picture));
    return;
  }
  if (!waiting_.empty()) {
    waiting_.front()->pts = picture->dts;
    for (PacketPtr& p : waiting_) ready_.push_back(std::move(p));
    waiting_.clear();
  }
  waiting_.push_back(std::move(picture));
}

int UnpackedReader::Read(AVPacket* pkt) {
  for (;;) {
    if (!ready_.empty()) {
      av_packet_move_ref(pkt, ready_.front().get());
      ready_.pop_front();
      return 0;
    }
    if (ended_) return AVERROR_EOF;
    const int rc = av_read_frame(in_, pkt);
    if (rc == AVERROR_EOF) {
      // The last P or I picture shows after everything decoded before it.
      ended_ = true;
      // AV_NOPTS_VALUE is the lowest 64-bit value, so any real end replaces it. P at 3 and B at 4,
      // each lasting 1, give 5.
      std::int64_t end = AV_NOPTS_VALUE;
      for (const PacketPtr& p : waiting_) {
        end = std::max(end, p->dts + std::max<std::int64_t>(p->duration, 1));
      }
      if (!waiting_.empty()) waiting_.front()->pts = end;
      for (PacketPtr& p : waiting_) ready_.push_back(std::move(p));
      waiting_.clear();
      continue;
    }
    // Packets of other streams go out at once, even while video pictures are held back.
    if (rc < 0 || pkt->stream_index != video_) return rc;
    // Take works out showing times from decoding times, so one must be present.
    if (pkt->dts == AV_NOPTS_VALUE) pkt->dts = pkt->pts;
    if (const int src = av_bsf_send_packet(bsf_.get(), pkt); src < 0) {
      // The filter takes the packet over only on success; after a failure it is still ours to
      // release.
      av_packet_unref(pkt);
      return src;
    }
    for (;;) {
      PacketPtr out = NewPacket();
      if (av_bsf_receive_packet(bsf_.get(), out.get()) < 0) break;
      Take(std::move(out));
    }
  }
}

}  // namespace quillet::tools
