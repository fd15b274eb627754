// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a stream copy ("Original Format") is cut: exactly at the marked frames, with only the
// pictures up to the first key frame (and after the last) encoded again, or at key frames
// only, which copies everything and is faster. Stored per profile as an integer, passed to
// the encoder tool as a word.
#include <optional>
#include <string_view>

namespace quillet {

enum class CopyCutMode : int { kExact = 0, kKeyFrame = 1 };

inline constexpr CopyCutMode kDefaultCopyCut = CopyCutMode::kExact;

// What a job does when an exact cut cannot be done for its source: ask the user whether to cut
// at key frames instead (the window), cut at key frames and say so (the command line when no
// way of cutting was named), or refuse (an exact cut asked for by name).
enum class ExactCutFallback { kAsk, kKeyFrame, kRefuse };

// Begins the encoder tool's log line when an exact cut of the clip cannot be done; the rest of
// the line says why, as its result line's "exactCutUnavailable" does. The tool then writes
// nothing and fails the clip.
inline constexpr char kExactCutUnavailableSign[] = "exact cut unavailable: ";

// The word on the tool's and the command line tool's command lines.
inline const char* CopyCutWord(CopyCutMode mode) {
  return mode == CopyCutMode::kKeyFrame ? "keyframe" : "exact";
}

inline std::optional<CopyCutMode> ParseCopyCutWord(std::string_view word) {
  if (word == "exact") return CopyCutMode::kExact;
  if (word == "keyframe") return CopyCutMode::kKeyFrame;
  return std::nullopt;
}

// The stored value; anything unknown reads as the default.
inline CopyCutMode CopyCutFromSetting(int value) {
  return value == static_cast<int>(CopyCutMode::kKeyFrame) ? CopyCutMode::kKeyFrame
                                                           : kDefaultCopyCut;
}

}  // namespace quillet
