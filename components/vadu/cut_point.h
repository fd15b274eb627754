// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a copy may start: a picture that decodes on its own. Files flag pictures as key frames
// (an MP4 sync sample, a packet's key flag) that do not: H.264 I pictures that are no IDR and
// whose followers refer to pictures before them, P pictures flagged by a careless muxer, the
// recovery points of intra refresh. A flagged picture counts only where decoding from it
// alone gives clean pictures.
//
// The codec's own marks decide where they can: an H.264 IDR and an HEVC IDR, CRA or BLA
// picture start; a picture that is no I picture, or whose recovery point lies frames ahead,
// does not. Where the marks do not settle it (an H.264 I picture without a recovery point or
// with one of zero frames, a flagged HEVC picture that is no random access point), decoding
// decides: the pictures from it up to the next flagged one are decoded alone and must come out
// whole, without a complaint.
//
// Leading pictures (decoded after the start but shown before it) are the cutter's business:
// they belong to the clip before, so a start whose group has them is no cut point either.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <vector>

namespace quillet::tools {

enum class StartMark {
  kStarts,        // the codec says decoding can start here
  kDoesNotStart,  // the codec says it cannot
  kDecodeToTell,  // the codec does not say: decode the pictures from it
};

// What the marks inside a packet flagged as a key frame say. Codecs without such marks
// (MPEG-2, MPEG-4 Part 2, VP9...) flag only pictures coded alone: those start.
StartMark ReadStartMark(const AVCodecParameters* par, const AVPacket* packet);

// At most this many pictures are decoded to judge a start.
inline constexpr std::size_t kPicturesToJudge = 48;

// Decodes `packets` (decoding order, the picture judged first, then those up to the next
// flagged one) with a decoder of its own. True when every picture shown from the first on
// comes out, whole and without a complaint from the decoder.
bool DecodesOnItsOwn(const AVStream* stream, const std::vector<const AVPacket*>& packets);

}  // namespace quillet::tools
