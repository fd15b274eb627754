// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clip of at most N MB cut by copying: it ends on a key frame and the next clip starts on it,
// so no picture is lost or shown twice, where ffmpeg's stop at a size would end it inside a
// group of pictures.
#include <ostream>
#include <string>

#include "copy_size_fit.h"
#include "protocol/progress_poster.h"
#include "tool_supervision.h"
#include "vadu_request.h"

namespace quillet::tools {

// A lossless clip of at most the limit from the request's start: from the first clean key frame
// at or after it to the last one that keeps the clip within the limit (chosen from the
// source's packet sizes, then checked on the written file), padded to the limit unless it holds
// the rest of the range. `bytesPerSecond` is the source's average rate (0 when unknown).
SizeFitOutcome CopyWithinSize(const std::string& video, const VaduRequest& request,
                              const std::string& muxer, double remaining, double bytesPerSecond,
                              const Watch& watch, ProgressPoster& progress, std::ostream& log);

}  // namespace quillet::tools
