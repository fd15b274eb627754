// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which pictures a copy cut holds, which of them are encoded again and which packets are
// copied, worked out from the first reading alone (copy_index.h): nothing is decoded or
// written here, so a plan that cannot be kept is refused before any work.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "copy_index.h"

namespace quillet::tools::copycut {

struct Plan {
  std::vector<std::int64_t> frames;        // the clip's pictures, display order (source pts)
  std::int64_t endPts = 0;                 // just after the last picture
  std::vector<std::int64_t> head;          // pictures encoded again before the copy
  std::vector<std::int64_t> tail;          // and after it
  std::size_t copyFirst = 0, copyEnd = 0;  // decoding-order packets copied
  std::int64_t dropBefore = 0;             // copied packets shown before this are left out
  // Copied packets shown at or after this are carried only for the pictures before it that
  // lean on them, and hidden: they sit at the end of the clip's edit list for no time.
  std::int64_t hideFrom = std::numeric_limits<std::int64_t>::max();
  std::int64_t reorderDelay = 0;  // largest pts - dts among the copied packets
};

// From the first clean key frame at or after the start to the first at or after the end (or
// the last at or before it, `endNoLater`); `endAtLastPicture` ends at the last picture before
// the end, hiding the anchors carried past it where `canHide`.
bool PlanKeyFrameCut(const Index& index, std::int64_t startPts, std::int64_t endPts,
                     bool endNoLater, bool endAtLastPicture, bool canHide, Plan& plan,
                     std::string& error);

// Whether the copied part of an exact cut can begin at the group's key frame, right after
// pictures encoded again: every group's can, but an H.264 group's only at an IDR without
// leading pictures or an I picture that can be made one, whose leading pictures no other
// picture refers to.
bool CopyCanStartAt(const Index& index, const Group& group, AVCodecID codec);

// Exactly the pictures shown from the start to the end: the whole groups inside are copied,
// the pictures before and after them encoded again.
bool PlanExactCut(const Index& index, AVCodecID codec, std::int64_t startPts, std::int64_t endPts,
                  Plan& plan, std::string& error);

}  // namespace quillet::tools::copycut
