// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a stream copy of a source can be cut exactly, from what ffprobe says of its video:
// the exact cut encodes the pictures at each seam again, so it needs a codec it can encode
// like the source and whole (not interlaced) pictures.
#include <string>

#include "media/media_probe.h"

namespace quillet {

// Why an exact cut of this video cannot be done; empty when it can (or when there is no
// video to cut).
std::string ExactCutObstacle(const media::MediaFacts& facts);

}  // namespace quillet
