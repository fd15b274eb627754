// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>

namespace quillet {

// The user's choices within one output format profile; mostly indexes into the profile's
// option lists, -1 for a list that had no selection.
struct ProfileChoice {
  std::int32_t showprofile = 1;
  std::int32_t video_quality = 0;
  std::int32_t video_codec = 0;
  std::int32_t video_size = 0;
  std::int32_t video_frame = 0;
  std::int32_t video_aspect = 0;
  std::int32_t video_letterbox = 1;
  std::int32_t video_tvtype = 0;
  std::int32_t audio_quality = 0;
  std::int32_t audio_codec = 0;
  std::int32_t audio_sample = 0;
  std::int32_t custom_width = 0;
  std::int32_t custom_height = 0;
  // Copy profiles only: 0 cuts a copy exactly at the marked frames, 1 at key frames.
  std::int32_t copy_cut = 0;
};
static_assert(sizeof(ProfileChoice) == 14 * sizeof(std::int32_t));
static_assert(offsetof(ProfileChoice, video_letterbox) == 24);
static_assert(offsetof(ProfileChoice, custom_height) == 48);

}  // namespace quillet
