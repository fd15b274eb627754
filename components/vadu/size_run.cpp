// SPDX-License-Identifier: GPL-3.0-or-later
#include "size_run.h"

#include <filesystem>
#include <system_error>

#include "container_filler.h"
#include "media/clip_size_floor.h"

namespace quillet::tools {
namespace {

// A clip that is not the last may come out this much under the limit: the job ends at the
// first clip that is shorter than that.
constexpr std::uint64_t kShortfallAllowed = 1024;
// Each failed attempt costs a whole encode, so few are allowed.
constexpr int kMaxEncodes = 4;
// Within this of the range's end a clip counts as reaching it (a frame or two of rounding).
constexpr double kEndToleranceSeconds = 0.1;

// The first stop leaves room for what a muxer writes after it stops (an index or a movie
// header at the end, the packets still queued) so that a single encode usually suffices. The
// job's check of the smallest limit counts with the same room.
std::uint64_t FirstStop(std::uint64_t limit, std::uint64_t heldBack) {
  const std::uint64_t margin = SizeLimitAim(limit) + heldBack;
  return limit > 2 * margin ? limit - margin : limit / 2;
}

std::uint64_t SizeOf(const std::string& path, bool& exists) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  exists = !ec;
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

void Remove(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

SizeRunResult Failed(const std::string& output, int code, std::string error) {
  Remove(output);
  SizeRunResult result;
  result.resultCode = code;
  result.error = std::move(error);
  return result;
}

}  // namespace

SizeRunResult RunSizeLimited(const SizeRunRequest& request, const EncodeFunction& encode,
                             const ProbeDuration& probe) {
  const std::uint64_t limit = request.limitBytes;
  if (limit == 0 || request.rangeRemaining <= 0.0) {
    SizeRunResult refused;
    refused.error = limit == 0 ? "the size limit is 0" : "no part of the range is left";
    return refused;
  }

  std::uint64_t stop = FirstStop(limit, request.heldBackBytes);
  for (int attempt = 1; attempt <= kMaxEncodes; ++attempt) {
    Remove(request.output);  // never judge an old file
    const EncodedPiece piece = encode(request.start, request.rangeRemaining, stop, request.output);
    if (piece.cancelled) return Failed(request.output, 2, "cancelled");
    if (!piece.ok) return Failed(request.output, 1, "the encoder failed: " + piece.error);

    bool exists = false;
    const std::uint64_t size = SizeOf(request.output, exists);
    if (!exists) return Failed(request.output, 1, "the encoder wrote no file");
    if (size > limit) {
      if (attempt == kMaxEncodes) break;
      // Aim the next stop below the limit by what the muxer added past this stop, and by a
      // growing share more in case that varies.
      const std::uint64_t beyondStop = size - stop;
      const std::uint64_t room = beyondStop + beyondStop / 4 + 16 * 1024 * std::uint64_t(attempt);
      if (room >= limit) {
        return Failed(request.output, 1,
                      "a limit of " + std::to_string(limit) +
                          " bytes is too small for what this container adds to a clip");
      }
      stop = limit - room;
      continue;
    }

    const double duration = probe(request.output);
    if (duration < 0.0) return Failed(request.output, 1, "the encoded clip cannot be read");
    if (duration == 0.0) {
      return Failed(request.output, 1,
                    "a limit of " + std::to_string(limit) + " bytes holds none of the video");
    }
    SizeRunResult result;
    result.resultCode = 0;
    result.durationSeconds = duration;
    const bool reachedEnd =
        size < stop || duration >= request.rangeRemaining - kEndToleranceSeconds;
    result.reachedEnd = reachedEnd;
    if (reachedEnd || size + kShortfallAllowed >= limit) return result;

    // The limit is whole mebibytes, so every filler's granularity (even sizes for AVI, whole
    // 2048-byte sectors for DVD) can reach it exactly.
    std::string error;
    if (!PadToSize(request.output, request.muxer, limit, error)) {
      // Still a good clip; it is short, so the job ends after it.
      result.note = error;
      return result;
    }
    if (probe(request.output) <= 0.0) {
      return Failed(request.output, 1, "the clip cannot be read after padding it");
    }
    return result;
  }
  return Failed(request.output, 1,
                "the clip stayed over " + std::to_string(limit) + " bytes after " +
                    std::to_string(kMaxEncodes) + " encodes");
}

}  // namespace quillet::tools
