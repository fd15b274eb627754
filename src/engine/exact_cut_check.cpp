// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/exact_cut_check.h"

#include <string_view>

namespace quillet {
namespace {

// ffprobe's names of the codecs whose pictures the encoder tool encodes again at the seams.
constexpr std::string_view kExactCodecs[] = {"h264", "hevc", "mpeg2video", "mpeg4", "vp9"};

}  // namespace

std::string ExactCutObstacle(const media::MediaFacts& facts) {
  if (!facts.hasVideo) return {};
  bool known = false;
  for (std::string_view codec : kExactCodecs) known = known || facts.videoCodec == codec;
  if (!known) {
    return "its " + (facts.videoCodec.empty() ? std::string("unknown") : facts.videoCodec) +
           " pictures cannot be encoded again at the cuts";
  }
  if (facts.interlaced) {
    return "its pictures are interlaced, and those are not encoded again at the cuts";
  }
  return {};
}

}  // namespace quillet
