// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_size_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "decode_points.h"

namespace quillet::tools {
namespace {

// Boundaries travel with six decimals; no two frames are this close.
constexpr double kFrameEdge = 5e-4;
// Real cuts tried for one clip at most.
constexpr int kMaxCuts = 5;

// What a container adds to the packets it carries, as a first guess: its header and index, a
// share of every packet (a block, chunk or sample header, an index entry) and a share of the
// bytes (transport packets, sectors). The real cut corrects it.
struct Overhead {
  double header;
  double perPacket;
  double perByte;
};

Overhead OverheadFor(const std::string& muxer) {
  if (muxer == "matroska" || muxer == "webm") return {4096, 12, 0.002};
  if (muxer == "mp4" || muxer == "mov" || muxer == "ipod" || muxer == "psp" || muxer == "3gp")
    return {4096, 20, 0.0};
  if (muxer == "mpegts") return {1024, 100, 188.0 / 184.0 - 1.0};
  if (muxer == "avi") return {16384, 24, 0.0};
  if (muxer == "asf") return {4096, 20, 0.03};
  if (muxer == "flv") return {1024, 16, 0.0};
  if (muxer == "mpeg" || muxer == "vob" || muxer == "dvd" || muxer == "vcd" || muxer == "svcd")
    return {2048, 30, 0.02};
  return {8192, 32, 0.03};
}

// The bytes a clip from the first key frame up to a time would carry.
class Payload {
 public:
  Payload(const std::vector<StreamPacket>& packets, double from) {
    for (const StreamPacket& p : packets) {
      if (p.time >= from - kFrameEdge) sorted_.push_back(p);
    }
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const StreamPacket& a, const StreamPacket& b) { return a.time < b.time; });
    sums_.push_back(0);
    for (const StreamPacket& p : sorted_) sums_.push_back(sums_.back() + p.bytes);
  }
  // Bytes and packets shown before `end` (all of them for infinity).
  std::pair<std::uint64_t, std::size_t> Before(double end) const {
    const auto at = std::lower_bound(
        sorted_.begin(), sorted_.end(), end - kFrameEdge,
        [](const StreamPacket& p, double t) { return p.time < t; });
    const auto n = static_cast<std::size_t>(at - sorted_.begin());
    return {sums_[n], n};
  }
  std::uint64_t Total() const { return sums_.back(); }

 private:
  std::vector<StreamPacket> sorted_;
  std::vector<std::uint64_t> sums_;
};

std::optional<double> FirstKeyFrom(const std::vector<StreamPacket>& packets, double from) {
  std::optional<double> first;
  for (const StreamPacket& p : packets) {
    if (p.video && p.key && p.time >= from - kFrameEdge && (!first || p.time < *first))
      first = p.time;
  }
  return first;
}

std::string MiB(std::uint64_t bytes) {
  return bytes % 1048576 == 0 ? std::to_string(bytes / 1048576) + " MB"
                              : std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<StreamPacket> ParseStreamPacketLines(const std::vector<std::string>& lines) {
  double origin = 0.0;
  std::optional<int> video;
  for (const std::string& line : lines) {
    if (line.rfind("format|", 0) == 0) {
      origin = NumberAfter(line, "start_time=").value_or(0.0);
    } else if (line.rfind("stream|", 0) == 0 && !video &&
               line.find("codec_type=video") != std::string::npos &&
               line.find("attached_pic=1") == std::string::npos) {
      if (const auto index = NumberAfter(line, "index=")) video = static_cast<int>(*index);
    }
  }
  std::vector<StreamPacket> packets;
  for (const std::string& line : lines) {
    if (line.rfind("packet|", 0) != 0) continue;
    const auto index = NumberAfter(line, "stream_index=");
    const auto size = NumberAfter(line, "size=");
    auto at = NumberAfter(line, "pts_time=");
    if (!at) at = NumberAfter(line, "dts_time=");
    if (!index || !size || !at || *size < 0) continue;
    StreamPacket packet;
    packet.video = video && static_cast<int>(*index) == *video;
    packet.key = packet.video && line.find("flags=K") != std::string::npos;
    packet.time = *at - origin;
    if (!packet.video) packet.time += 0.5 * std::max(0.0, NumberAfter(line, "duration_time=").value_or(0.0));
    packet.bytes = static_cast<std::uint64_t>(*size);
    packets.push_back(packet);
  }
  return packets;
}

bool PacketsSuffice(const SizeFitRequest& request, const std::vector<StreamPacket>& packets) {
  if (request.packetsReachEnd) return true;
  const std::optional<double> first = FirstKeyFrom(packets, request.start);
  return first && Payload(packets, *first).Total() > request.limitBytes;
}

SizeFitOutcome FitCopyToSize(const SizeFitRequest& request,
                             const std::vector<StreamPacket>& packets, const FitCut& cut,
                             const FitKeep& keep) {
  SizeFitOutcome outcome;
  const double limit = static_cast<double>(request.limitBytes);
  const double rangeEnd = request.start + request.remaining;
  const double first = FirstKeyFrom(packets, request.start).value_or(request.start);
  const Payload payload(packets, first);
  const Overhead overhead = OverheadFor(request.muxer);
  const auto guess = [&](double end) {
    const auto [bytes, count] = payload.Before(end);
    return overhead.header + static_cast<double>(bytes) * (1.0 + overhead.perByte) +
           overhead.perPacket * static_cast<double>(count);
  };
  double scale = 1.0;  // the written size against the guess, from the last real cut

  // Where the last clip would end: the first key frame at or after the range's end.
  const std::optional<double> endKey = FirstKeyFrom(packets, rangeEnd);
  const double lastEnd = endKey ? *endKey : std::numeric_limits<double>::infinity();
  std::vector<double> keys;
  for (const StreamPacket& p : packets) {
    if (p.video && p.key && p.time > first + kFrameEdge && p.time < rangeEnd - kFrameEdge)
      keys.push_back(p.time);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  // A failed cut: the first one tells whether the frame-level cut reads this input at all.
  const auto failed = [&](const FitTrial& trial) {
    outcome.kind = trial.cancelled             ? SizeFitOutcome::kCancelled
                   : outcome.cuts == 1 && !trial.noKeyFrameInRange && !trial.undecodable
                       ? SizeFitOutcome::kUnreadable
                                                                   : SizeFitOutcome::kFailed;
    outcome.error = trial.error;
    return outcome;
  };
  const auto kept = [&](const FitTrial& trial, bool toEnd) {
    std::string error;
    if (!keep(error)) {
      outcome.kind = SizeFitOutcome::kFailed;
      outcome.error = error;
      return false;
    }
    outcome.kind = SizeFitOutcome::kDone;
    outcome.firstSeconds = trial.firstSeconds;
    outcome.endSeconds = trial.endSeconds;
    outcome.reachedEnd = toEnd || trial.endSeconds >= rangeEnd - kFrameEdge;
    return true;
  };

  if (request.packetsReachEnd && guess(lastEnd) <= limit) {
    ++outcome.cuts;
    const FitTrial trial = cut(request.remaining, true);
    if (!trial.ok) return failed(trial);
    if (trial.bytes <= request.limitBytes) {
      kept(trial, true);
      return outcome;
    }
    // Over the limit after all: it is no last clip, and the rest of the range waits for the
    // next one.
    scale = static_cast<double>(trial.bytes) / guess(trial.endSeconds);
  }

  // The largest key frame known to fit and the smallest known not to.
  double fits = first;
  double over = std::numeric_limits<double>::infinity();
  std::string lastRefusal;
  while (outcome.cuts < kMaxCuts) {
    std::optional<double> pick;
    for (double key : keys) {
      if (key > fits + kFrameEdge && key < over - kFrameEdge && guess(key) * scale <= limit)
        pick = key;
    }
    // Nothing is expected to fit: the first group is tried as it is before giving up.
    if (!pick && outcome.cuts == 0 && !keys.empty()) pick = keys.front();
    if (!pick) break;
    ++outcome.cuts;
    const FitTrial trial = cut(*pick - request.start + 2 * kFrameEdge, false);
    if (!trial.ok && trial.noKeyFrameInRange && !trial.cancelled) {
      // No clean key frame up to that one can end the copy (those flagged lean on earlier
      // pictures): none of them is tried again.
      keys.erase(keys.begin(), std::upper_bound(keys.begin(), keys.end(), *pick));
      lastRefusal = trial.error;
      continue;
    }
    if (!trial.ok) return failed(trial);
    if (trial.bytes <= request.limitBytes) {
      if (!kept(trial, false)) return outcome;
      fits = std::max(*pick, trial.endSeconds);
    } else {
      over = std::min(*pick, trial.endSeconds);
    }
    const double guessed = guess(trial.endSeconds);
    if (guessed > 0.0) scale = static_cast<double>(trial.bytes) / guessed;
  }
  if (outcome.kind == SizeFitOutcome::kDone) return outcome;
  outcome.kind = SizeFitOutcome::kFailed;
  if (!lastRefusal.empty()) {
    outcome.error = lastRefusal;
    return outcome;
  }
  outcome.error = "the first group of pictures from " + std::to_string(first) +
                  " s holds more than " + MiB(request.limitBytes) +
                  ", so no clip of that size can end on a key frame (choose a larger size)";
  return outcome;
}

}  // namespace quillet::tools
