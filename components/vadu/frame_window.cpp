/*
 * Works out from ffprobe's packet lines which frames fall inside a clip and from which points
 * decoding can begin. ParsePacketLines turns the text into packets, with negative times for
 * missing ones, and PlanFrameWindow goes over them twice: first for the clip's edges and frame
 * count, then for the key frames, which are measured against the first frame just found.
 * IsDecodeComplaint stands apart and judges one line of decoder output.
 */
#include "frame_window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace quillet::tools {
namespace {

std::optional<double> Field(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view text = line.substr(at + key.size());
  text = text.substr(0, text.find('|'));
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

std::vector<SourcePacket> ParsePacketLines(const std::vector<std::string>& lines) {
  double origin = 0.0;
  // The origin gets a pass of its own, so the format line may come after the packets it applies
  // to.
  for (const std::string& line : lines) {
    if (line.rfind("format|", 0) == 0) origin = Field(line, "start_time=").value_or(0.0);
  }
  std::vector<SourcePacket> packets;
  for (const std::string& line : lines) {
    if (line.rfind("packet|", 0) != 0) continue;
    SourcePacket packet;
    // A time before the origin becomes 0, since a negative one would read as not stated.
    if (const auto pts = Field(line, "pts_time=")) packet.pts = std::max(0.0, *pts - origin);
    if (const auto dts = Field(line, "dts_time=")) packet.dts = std::max(0.0, *dts - origin);
    packet.key = line.find("flags=K") != std::string::npos;
    packets.push_back(packet);
  }
  return packets;
}

FrameWindow PlanFrameWindow(const std::vector<SourcePacket>& packets, double start, double end) {
  FrameWindow window;
  window.firstFrame = start;
  window.endFrame = end;
  const bool endKnown = end > start;
  // An empty list counts as unstamped, so the frame count stays at -1 instead of claiming a clip
  // of 0 frames.
  bool allStamped = !packets.empty();
  std::optional<double> first, after;
  int count = 0;
  for (const SourcePacket& packet : packets) {
    if (packet.pts < 0.0) {
      allStamped = false;
      continue;
    }
    if (packet.pts < start - kFrameEdge) continue;
    // With start 10, end 12 and 25 frames a second, the frames from 10.00 to 11.96 count, 50 in
    // all, and 12.00 becomes the end frame. Without a known end, every frame from the start on
    // lands here and none is taken as the one after.
    if (!endKnown || packet.pts < end - kFrameEdge) {
      ++count;
      // The smallest time is kept, not the first met, because packets come in decoding order and
      // reordered pictures show in another.
      if (!first || packet.pts < *first) first = packet.pts;
    } else if (!after || packet.pts < *after) {
      after = packet.pts;
    }
  }
  // Without a time on every packet (MPEG program streams leave many out) the frames cannot
  // be counted, and the plan's own boundaries stand.
  if (allStamped) {
    if (first) {
      window.firstFrame = *first;
      window.firstKnown = true;
    }
    if (after) window.endFrame = *after;
    if (endKnown) window.frameCount = count;
  }
  // Key frames to decode from, latest first; a key frame's leading pictures may decode
  // before it, so its decoding time counts.
  std::vector<double> keys;
  for (const SourcePacket& packet : packets) {
    if (!packet.key) continue;
    const double at = packet.pts >= 0.0 ? packet.pts : packet.dts;
    // The bound is the first frame rather than the asked start: for a start of 10.0 and a first
    // frame at 10.02 that is itself a key frame, that key frame still qualifies.
    if (at < 0.0 || at > window.firstFrame + kFrameEdge) continue;
    const double decode = packet.dts >= 0.0 ? std::min(packet.dts, at) : at;
    keys.push_back(std::max(0.0, decode - 0.001));
  }
  std::sort(keys.rbegin(), keys.rend());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (double key : keys) {
    if (key > 0.0) window.decodeFrom.push_back(key);
  }
  window.decodeFrom.push_back(0.0);
  return window;
}

bool IsDecodeComplaint(std::string_view line) {
  // What the decoders say when a picture lacks its references or its data is damaged.
  static constexpr std::string_view kSigns[] = {
      "error while decoding",  "concealing",           "non-existing PPS",
      "non-existing SPS",      "decode_slice_header",  "no frame!",
      "Missing reference",     "reference picture missing", "mmco: unref short failure",
      "Invalid NAL unit",      "corrupt decoded frame", "Error while decoding stream",
      "ac-tex damaged",        "Error at MB",          "skipped MB in I-frame",
      "Could not find ref",    "missing picture",      "invalid mb type",
  };
  for (std::string_view sign : kSigns) {
    if (line.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace quillet::tools
