// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the first reading of a copy cut learns about the video: every packet's times and
// whether it is a cut point (cut_point.h), from a little before the clip to past its end, and
// the groups of pictures they form. The plan is made from this alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "copy_cut.h"
#include "copy_source.h"

namespace quillet::tools::copycut {

struct VideoPacket {
  std::int64_t pts = 0;
  std::int64_t dts = 0;
  std::int64_t duration = 0;
  bool key = false;         // a cut point: a picture that decodes on its own (cut_point.h)
  bool flaggedKey = false;  // flagged as a key frame by the container, whether or not `key`
  bool hidden = false;      // decoded for the pictures after it, never shown (an edit list)
  bool marked = false;      // a cut point by the codec's own marks, not by decoding
  // An H.264 cut point that is no IDR but can be made one, for a copy that follows pictures
  // encoded again (idr_join.h).
  bool joinable = false;
  bool reference = true;  // H.264: a picture others may refer to
};

// Groups in decoding order: each starts at a key frame and runs to the next.
struct Group {
  std::size_t first = 0;    // index of the key frame
  std::size_t end = 0;      // one past the last packet
  std::int64_t minPts = 0;  // earliest picture shown from the group
  bool clean = true;        // no leading pictures: nothing shown before the key frame
};

struct Index {
  std::vector<VideoPacket> packets;  // decoding order, from the seek point
  std::vector<Group> groups;
  bool reachedEnd = false;
  std::int64_t seekTs = 0;
};

// Reads the video's packet facts from `seekTs` on, until a cut point at or after `stopPts`
// has its whole group read, or the file ends. A flagged picture whose marks leave it open is
// judged by decoding it and the pictures after it up to the next flagged one.
bool ScanVideo(Source& source, std::int64_t seekTs, std::int64_t stopPts, Index& index,
               const CutCancelled& cancelled, std::string& error);

}  // namespace quillet::tools::copycut
