// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures at an exact cut's seams, decoded from a point before them that gives whole
// pictures and encoded again like the source (codec, profile, level, picture format), so the
// copied pictures after them join on.
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "av_owners.h"
#include "copy_index.h"

namespace quillet::tools::copycut {

// The codecs whose pictures can be encoded again at the seams.
bool ExactCodec(AVCodecID id);

bool OpenDecoder(const AVStream* st, CodecPtr& decoder, std::string& error);

bool FrameHasErrors(const AVFrame* frame);

enum class Outcome { kDone, kDecodeFault, kFailed, kCancelled };

// Encodes `wanted` again, decoding from the latest key frame that gives clean pictures: a key
// frame flagged in the file may not decode on its own, and then an earlier one is tried.
// The packets come in showing order, with the source's timestamps.
Outcome ReencodeFromCleanPoint(Source& source, const Index& index,
                               const std::vector<std::int64_t>& wanted, std::vector<PacketPtr>& out,
                               const CutCancelled& cancelled, std::string& error);

}  // namespace quillet::tools::copycut
