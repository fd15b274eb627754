// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_points.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace quillet::tools {
namespace {

// Boundaries travel with six decimals; no two frames are this close.
constexpr double kFrameEdge = 1e-4;

}  // namespace

// Takes the first place where the key stands, so the key should carry its "=". From
// "packet|pts_time=1.5|dts_time=N/A" the key "pts_time=" gives 1.5 and "dts_time=" gives nothing.
std::optional<double> NumberAfter(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view text = line.substr(at + key.size());
  text = text.substr(0, text.find('|'));
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole field: "1.5x" is refused, not read as 1.5. from_chars also
  // accepts "inf" and "nan", hence the last test.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::vector<SourcePacket> ParsePacketLines(const std::vector<std::string>& lines) {
  double origin = 0.0;
  // A pass of its own, so the format line may stand after the packets it shifts.
  for (const std::string& line : lines) {
    if (line.rfind("format|", 0) == 0) origin = NumberAfter(line, "start_time=").value_or(0.0);
  }
  std::vector<SourcePacket> packets;
  for (const std::string& line : lines) {
    if (line.rfind("packet|", 0) != 0) continue;
    SourcePacket packet;
    // Held at 0 because a negative time means "not stated": with a start of 1.4, a stamp of 1.32
    // would otherwise become -0.08 and count as missing.
    if (const auto pts = NumberAfter(line, "pts_time=")) packet.pts = std::max(0.0, *pts - origin);
    if (const auto dts = NumberAfter(line, "dts_time=")) packet.dts = std::max(0.0, *dts - origin);
    packet.key = line.find("flags=K") != std::string::npos;
    packets.push_back(packet);
  }
  return packets;
}

std::vector<double> DecodePoints(const std::vector<SourcePacket>& packets, double start) {
  std::vector<double> keys;
  for (const SourcePacket& packet : packets) {
    if (!packet.key) continue;
    const double at = packet.pts >= 0.0 ? packet.pts : packet.dts;
    if (at < 0.0 || at > start + kFrameEdge) continue;
    // With pts 2.0 and dts 1.92 the point is 1.919, just ahead of the packet's decoding time.
    const double decode = packet.dts >= 0.0 ? std::min(packet.dts, at) : at;
    keys.push_back(std::max(0.0, decode - 0.001));
  }
  std::sort(keys.rbegin(), keys.rend());
  // unique drops only equal neighbours, so the sort must come first.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<double> points;
  for (double key : keys) {
    // Points held at 0 are dropped here, as 0 is added once below; the list is therefore never
    // empty and ends with 0.
    if (key > 0.0) points.push_back(key);
  }
  points.push_back(0.0);
  return points;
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
    // A plain, case-sensitive search anywhere in the line, so prefixes before the message do no
    // harm.
    if (line.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace quillet::tools
