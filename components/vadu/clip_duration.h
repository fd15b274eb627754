// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playing time of a clip just written, read in this process: starting ffprobe for it
// costs as much as the encode of a small clip.
#include <string>

namespace quillet::tools {

// The first video stream's duration as the container states it. Where it states none (FLV)
// or only the file's (ASF), and in an MPEG program or transport stream (`unindexedMpeg`,
// whose muxer leaves the time out of many packets near the end), it is the span of the
// video's decoding times plus the last picture's own length. The file's duration only for a
// clip without video. Negative, with the reason in `error`, when the file cannot be read or
// states no time.
double ReadClipDuration(const std::string& path, bool unindexedMpeg, std::string& error);

}  // namespace quillet::tools
