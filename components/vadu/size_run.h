// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A size-limited clip: as much of the range as fits in the limit, so that every clip that
// does not reach the end of the range is at most the limit and at least the limit less
// 1 KiB (container filler makes up the rest), and the next clip starts where this one ended.
#include <cstdint>
#include <functional>
#include <string>

namespace quillet::tools {

struct EncodedPiece {
  bool ok = false;
  bool cancelled = false;
  std::string error;  // for the log when not ok
};

// Encodes the input from `start` for `length` seconds (length <= 0: to the end of the input)
// into `output`, ending the file once it holds about `stopAtBytes` (0: no size limit).
using EncodeFunction = std::function<EncodedPiece(double start, double length,
                                                  std::uint64_t stopAtBytes,
                                                  const std::string& output)>;
// The playing time of a finished file in seconds; negative when it cannot be read.
using ProbeDuration = std::function<double(const std::string& path)>;

struct SizeRunRequest {
  double start = 0.0;           // where the clip begins in the input, seconds
  double rangeRemaining = 0.0;  // seconds of the marked range left from `start`
  std::uint64_t limitBytes = 0;
  std::string output;
  std::string muxer;            // ffmpeg muxer name of the output (for the filler)
  // What the encoder still writes after it is told to stop (its look-ahead at the output's
  // rate); the first stop leaves room for it, so that one encode is the rule.
  std::uint64_t heldBackBytes = 0;
};

struct SizeRunResult {
  int resultCode = 1;            // 0 done, 1 failed, 2 cancelled
  double durationSeconds = 0.0;  // playing time of the clip written
  bool reachedEnd = false;       // the clip holds the rest of the range
  std::string error;
  std::string note;              // for the log: why a finished clip was left unpadded
};

// The encoder is expected to end a file that it stops for size at stopAtBytes or later
// (ffmpeg -fs does): a file that comes out under the stop has reached the end of the range.
SizeRunResult RunSizeLimited(const SizeRunRequest& request, const EncodeFunction& encode,
                             const ProbeDuration& probe);

}  // namespace quillet::tools
