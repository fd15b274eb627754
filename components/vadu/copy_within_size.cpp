// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_within_size.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "container_filler.h"
#include "copy_cut.h"
#include "file_facts.h"
#include "source_probes.h"

namespace quillet::tools {

// A lossless clip of at most the limit from the request's start: from the first clean key frame
// at or after it to the last one that keeps the clip within the limit (chosen from the
// source's packet sizes, then checked on the written file), padded to the limit unless it holds
// the rest of the range. `bytesPerSecond` is the source's average rate (0 when unknown).
SizeFitOutcome CopyWithinSize(const std::string& video, const VaduRequest& request,
                              const std::string& muxer, double remaining, double bytesPerSecond,
                              const Watch& watch, ProgressPoster& progress, std::ostream& log) {
  SizeFitRequest fit;
  fit.start = request.startSeconds;
  fit.remaining = remaining;
  fit.limitBytes = request.sizeLimitMiB * 1048576ull;
  fit.muxer = muxer;

  // Read from a little before the start (a seek may land past it), through what the limit
  // holds at the source's rate, and further while that does not decide the clip.
  constexpr double kReadBefore = 2.0;
  constexpr double kPastRangeEnd = 10.0;  // to find the key frame the last clip ends on
  const double toRangeEnd = remaining + kReadBefore + kPastRangeEnd;
  double span = bytesPerSecond > 0.0
                    ? kReadBefore + 4.0 + 1.5 * static_cast<double>(fit.limitBytes) / bytesPerSecond
                    : toRangeEnd;
  std::vector<StreamPacket> packets;
  for (int reading = 0;; ++reading) {
    span = std::min(span, toRangeEnd);
    const double from = request.startSeconds - kReadBefore;
    auto read = ReadStreamPackets(video, from, span, watch, log);
    if (!read) {
      SizeFitOutcome unread;
      unread.kind = watch.Cancelled() ? SizeFitOutcome::kCancelled : SizeFitOutcome::kUnreadable;
      unread.error = "cannot list the source's packets";
      return unread;
    }
    packets = std::move(*read);
    double last = 0.0;
    for (const StreamPacket& p : packets) last = std::max(last, p.time);
    // A file that ends inside the reading ends the range too.
    fit.packetsReachEnd = span >= toRangeEnd || last < std::max(0.0, from) + span - 2.0;
    if (PacketsSuffice(fit, packets) || reading == 3) break;
    span *= 2.0;
  }
  progress.ReportClipFraction(0.1);

  // Each cut goes beside the clip, and only one that fits takes the clip's name.
  const std::string part = request.output + ".quillet-" + std::to_string(::getpid()) + ".part";
  struct RemovePart {
    const std::string& path;
    ~RemovePart() { ::unlink(path.c_str()); }
  } removePart{part};
  ::unlink(request.output.c_str());
  int cuts = 0;
  const auto cut = [&](double length, bool toEnd) {
    CopyCutRequest cutRequest;
    cutRequest.input = video;
    cutRequest.output = part;
    cutRequest.muxer = muxer;
    cutRequest.startSeconds = request.startSeconds;
    cutRequest.lengthSeconds = length;
    cutRequest.mode = CopyCut::kKeyFrame;
    cutRequest.endNoLaterThanAsked = !toEnd;
    const double base = 0.1 + 0.4 * std::min(cuts++, 2);
    const CopyCutResult result = CutByCopy(
        cutRequest, [&](double f) { progress.ReportClipFraction(base + 0.4 * f); },
        [&] { return watch.Cancelled(); });
    FitTrial trial;
    trial.ok = result.ok;
    trial.cancelled = result.cancelled;
    trial.noKeyFrameInRange = result.noKeyFrameInRange;
    trial.undecodable = result.undecodable;
    trial.error = result.error;
    trial.firstSeconds = result.firstFrameSeconds;
    trial.endSeconds = result.endSeconds;
    trial.bytes = result.ok ? FileSize(part) : 0;
    if (result.ok) {
      log << "vadu: key-frame copy of " << result.frames << " frames from "
          << result.firstFrameSeconds << " s to " << result.endSeconds << " s: " << trial.bytes
          << " bytes\n";
    }
    return trial;
  };
  const auto keep = [&](std::string& error) {
    if (::rename(part.c_str(), request.output.c_str()) == 0) return true;
    error = "cannot put the clip in place at " + request.output + ": " + std::strerror(errno);
    return false;
  };
  SizeFitOutcome outcome = FitCopyToSize(fit, packets, cut, keep);
  if (outcome.kind != SizeFitOutcome::kDone) {
    ::unlink(request.output.c_str());
    return outcome;
  }
  std::string error;
  if (!outcome.reachedEnd && !PadToSize(request.output, muxer, fit.limitBytes, error))
    log << "vadu: " << error << '\n';
  return outcome;
}

}  // namespace quillet::tools
