// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The smallest clip size, in whole megabytes, that clips of N megabytes can be cut to in a
// given container at a given rate. Below it the encoder tool would only find out after a
// whole encode that the container's own data leaves no room for the pictures.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/output_profile.h"
#include "core/profile_choice.h"

namespace quillet {

// What a container adds to the stream it carries, as upper figures: its header and trailer,
// its index per second of playing time, and the headers of its packets as a share of the
// stream.
struct ContainerCost {
  std::uint64_t fixedBytes = 0;
  std::uint64_t indexBytesPerSecond = 0;
  double packetShare = 0.0;
};

// By the clip's file extension (".mp4", "mkv", any case); unknown containers get generous
// figures.
ContainerCost ContainerCostFor(std::string_view extension);

// The room the encoder tool keeps below a size limit at its first try, for what the muxer
// writes after it stops (the index, the packets still queued). The tool and this check use
// the same figure.
std::uint64_t SizeLimitAim(std::uint64_t limitBytes);

// Seconds of output an encoder still writes after it is told to stop: its look-ahead and the
// pictures it holds back for reordering (x264, x265, VP9 and AV1 look far ahead; the others
// hold a few pictures). By our codec name (h264, mpeg4, ...); empty, a copy: none.
double EncoderHoldSeconds(std::string_view videoCodec);

// The smallest whole number of megabytes (MiB) whose limit, less the tool's room and what
// the encoder holds back for `holdSeconds` at that rate, holds the container's own data and
// one second of a stream of `kilobitsPerSecond`; a rate of 0 or less (not known) counts the
// container alone. At least 1.
int SmallestClipMegabytes(std::string_view extension, double kilobitsPerSecond,
                          double holdSeconds = 0.0);

// The longest hold of the encoders that the profile's command templates name (vcodec=...);
// 0 for a copy.
double ProfileHoldSeconds(const OutputProfile& profile);

// Whether the profile encodes at a constant quality (vcrf=...), whose rate no figure states.
bool IsConstantQualityProfile(const OutputProfile& profile);

// The output's rate, as the profile and the user's choices set it: video plus sound, or the
// source's own average rate (its size over its playing time) for a copy, a profile that
// keeps the source's rate or one of constant quality. 0 when it cannot be known.
double EstimatedKilobitsPerSecond(const OutputProfile& profile, const ProfileChoice& choice,
                                  std::uint64_t sourceBytes, double sourceSeconds);

}  // namespace quillet
