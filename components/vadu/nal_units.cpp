// SPDX-License-Identifier: GPL-3.0-or-later
#include "nal_units.h"

#include <algorithm>

#include "av_owners.h"

namespace quillet::tools::copycut {
namespace {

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

}  // namespace

// Puts the stream's headers in front of the first copied picture, so a decoder that was told
// other headers by the encoded head finds the source's again.
void PrependHeaders(AVPacket* pkt, const AVCodecParameters* par) {
  if (par->extradata_size <= 0) return;
  const std::uint8_t* extra = par->extradata;
  const int extraSize = par->extradata_size;
  if (par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_HEVC) {
    if (!IsAnnexB(extra, extraSize) || HasParameterSet(pkt->data, pkt->size, par->codec_id)) return;
  } else if (pkt->size >= extraSize &&
             std::equal(extra, extra + std::min(extraSize, 4), pkt->data)) {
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

}  // namespace quillet::tools::copycut
