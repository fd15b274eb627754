// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// H.264 and HEVC access units in start-code form, where an encoded seam meets copied pictures:
// the copy must bring its own parameter sets back into the stream.
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace quillet::tools::copycut {

// Puts the stream's headers in front of the first copied picture, so a decoder that was told
// other headers by the encoded head finds the source's again.
void PrependHeaders(AVPacket* pkt, const AVCodecParameters* par);

}  // namespace quillet::tools::copycut
