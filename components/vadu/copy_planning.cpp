// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_planning.h"

#include <algorithm>
#include <optional>

namespace quillet::tools::copycut {
namespace {

std::vector<std::int64_t> DisplayOrder(const Index& index) {
  std::vector<std::int64_t> pts;
  pts.reserve(index.packets.size());
  for (const VideoPacket& p : index.packets) pts.push_back(p.pts);
  std::sort(pts.begin(), pts.end());
  return pts;
}

// The time just after the picture shown at `pts`.
std::int64_t EndOfPicture(const Index& index, const std::vector<std::int64_t>& sorted,
                          std::int64_t pts) {
  const auto next = std::upper_bound(sorted.begin(), sorted.end(), pts);
  if (next != sorted.end()) return *next;
  for (const VideoPacket& p : index.packets) {
    if (p.pts == pts) return pts + std::max<std::int64_t>(p.duration, 1);
  }
  return pts + 1;
}

}  // namespace

bool PlanKeyFrameCut(const Index& index, std::int64_t startPts, std::int64_t endPts,
                     bool endNoLater, bool endAtLastPicture, bool canHide, Plan& plan,
                     std::string& error) {
  const Group* first = nullptr;
  const Group* last = nullptr;
  const Group* lastBefore = nullptr;  // the last clean key frame at or before the end
  for (const Group& g : index.groups) {
    if (!g.clean) continue;
    const std::int64_t pts = index.packets[g.first].pts;
    if (!first && pts >= startPts) first = &g;
    if (first && &g != first && pts <= endPts) lastBefore = &g;
    if (first && !last && pts >= endPts) last = &g;
  }
  // Past the last picture there is nothing to hold back: the clip runs to the end.
  std::int64_t lastPts = std::numeric_limits<std::int64_t>::min();
  for (const VideoPacket& p : index.packets) lastPts = std::max(lastPts, p.pts);
  const bool pastTheEnd = !last && index.reachedEnd && endPts > lastPts;
  if (endNoLater && first && !pastTheEnd) {
    if (!lastBefore) {
      error = "a single group of pictures from the clip's start is longer than the clip may be";
      return false;
    }
    last = lastBefore;
  }
  if (!first || (last && last->first <= first->first)) {
    // Key frames that open a group whose pictures lean on the group before (an open GOP:
    // leading pictures, or an H.264 I picture that is no IDR) cannot start a copy.
    const std::int64_t stop = last ? index.packets[last->first].pts : endPts;
    const auto inside = [&](std::int64_t pts) { return pts >= startPts && pts < stop; };
    const bool openGroupInside =
        std::any_of(
            index.groups.begin(), index.groups.end(),
            [&](const Group& g) { return !g.clean && inside(index.packets[g.first].pts); }) ||
        std::any_of(index.packets.begin(), index.packets.end(),
                    [&](const VideoPacket& p) { return p.flaggedKey && !p.key && inside(p.pts); });
    error = openGroupInside
                ? "the key frames between the clip's start and end do not decode on their own "
                  "(open groups, or I pictures whose followers lean on earlier pictures), so no "
                  "key-frame cut can start there (choose the exact cut)"
                : "no key frame lies between the clip's start and end, so a key-frame cut "
                  "would be empty (choose the exact cut, or longer clips)";
    return false;
  }
  plan.copyFirst = first->first;
  plan.copyEnd = last ? last->first : index.packets.size();
  plan.dropBefore = index.packets[first->first].pts;
  if (endAtLastPicture && !endNoLater) {
    // Up to the last packet shown before the end, in decoding order: a picture's references
    // come before it, so these are all the pictures up to the end need. Only pictures that
    // wait in the decoder's reordering (B-frames' anchors) are shown past the end.
    std::optional<std::size_t> lastShown;
    for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
      if (index.packets[i].pts < endPts) lastShown = i;
    }
    if (lastShown) {
      plan.copyEnd = *lastShown + 1;
      if (canHide) plan.hideFrom = endPts;
    }
  }
  const bool endedEarly = last && plan.copyEnd < last->first;
  for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
    if (index.packets[i].pts < plan.hideFrom) plan.frames.push_back(index.packets[i].pts);
  }
  std::sort(plan.frames.begin(), plan.frames.end());
  const auto sorted = DisplayOrder(index);
  plan.endPts = last && !endedEarly ? index.packets[last->first].pts
                                    : EndOfPicture(index, sorted, plan.frames.back());
  return true;
}

bool CopyCanStartAt(const Index& index, const Group& group, AVCodecID codec) {
  // An H.264 group's later pictures may refer to its leading ones, which the copy leaves out,
  // and after an encoded head the decoder joins a copy cleanly only at an IDR, which empties
  // its picture buffer (elsewhere the change of reordering depth loses a picture): an I
  // picture that is none is made one (idr_join.h), where its leading pictures are none that
  // others refer to, as those leave nothing behind when they are left out. Other codecs'
  // leading pictures are never referred to by the pictures after the key frame.
  if (codec != AV_CODEC_ID_H264) return true;
  const VideoPacket& key = index.packets[group.first];
  if (group.clean) return key.marked || key.joinable;
  if (!key.joinable) return false;
  for (std::size_t i = group.first + 1; i < group.end; ++i) {
    if (index.packets[i].pts < key.pts && index.packets[i].reference) return false;
  }
  return true;
}

bool PlanExactCut(const Index& index, AVCodecID codec, std::int64_t startPts, std::int64_t endPts,
                  Plan& plan, std::string& error) {
  const auto sorted = DisplayOrder(index);
  for (std::int64_t pts : sorted) {
    if (pts >= startPts && pts < endPts) plan.frames.push_back(pts);
  }
  if (plan.frames.empty()) {
    error = "the clip's range holds no video frame";
    return false;
  }
  const auto after = std::lower_bound(sorted.begin(), sorted.end(), endPts);
  if (after == sorted.end() && !index.reachedEnd) {
    error = "the video could not be read up to the clip's end";
    return false;
  }
  plan.endPts = after != sorted.end() ? *after : EndOfPicture(index, sorted, plan.frames.back());
  const std::int64_t firstPts = plan.frames.front();
  const std::int64_t lastPts = plan.frames.back();

  // The copy starts at the first key frame shown within the clip where a copy can start, and
  // ends before the last group whose pictures all lie at or after the clip's end, or at the
  // end of the file.
  std::optional<std::size_t> startGroup;
  for (std::size_t g = 0; g < index.groups.size(); ++g) {
    const std::int64_t pts = index.packets[index.groups[g].first].pts;
    if (!CopyCanStartAt(index, index.groups[g], codec)) continue;
    if (pts >= firstPts && pts <= lastPts) {
      startGroup = g;
      break;
    }
  }
  std::optional<std::size_t> copyEnd;
  if (startGroup) {
    const std::int64_t keyPts = index.packets[index.groups[*startGroup].first].pts;
    if (after == sorted.end()) {
      copyEnd = index.packets.size();
    } else {
      for (std::size_t g = *startGroup + 1; g < index.groups.size(); ++g) {
        if (index.groups[g].minPts > endPts) break;
        if (index.groups[g].minPts > keyPts) copyEnd = index.groups[g].first;
      }
    }
  }
  if (!startGroup || !copyEnd) {
    plan.head = plan.frames;  // no whole group inside: the clip is encoded again as a whole
    return true;
  }
  plan.copyFirst = index.groups[*startGroup].first;
  plan.copyEnd = *copyEnd;
  plan.dropBefore = index.packets[plan.copyFirst].pts;
  std::int64_t copiedEnd = endPts;
  if (plan.copyEnd < index.packets.size()) {
    for (const Group& g : index.groups) {
      if (g.first == plan.copyEnd) copiedEnd = g.minPts;
    }
  }
  for (std::int64_t pts : plan.frames) {
    if (pts < plan.dropBefore)
      plan.head.push_back(pts);
    else if (pts >= copiedEnd)
      plan.tail.push_back(pts);
  }
  // What is copied must be exactly the rest of the clip.
  std::vector<std::int64_t> copied;
  for (std::size_t i = plan.copyFirst; i < plan.copyEnd; ++i) {
    if (index.packets[i].pts >= plan.dropBefore) copied.push_back(index.packets[i].pts);
    plan.reorderDelay = std::max(plan.reorderDelay, index.packets[i].pts - index.packets[i].dts);
  }
  std::vector<std::int64_t> all = plan.head;
  all.insert(all.end(), copied.begin(), copied.end());
  all.insert(all.end(), plan.tail.begin(), plan.tail.end());
  std::sort(all.begin(), all.end());
  if (all != plan.frames) {
    error = "the video's pictures are not ordered in a way the exact cut can join";
    return false;
  }
  return true;
}

}  // namespace quillet::tools::copycut
