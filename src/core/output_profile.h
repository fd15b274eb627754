// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Output format profiles: one record per section of the profile database, with the option
// lists the user picks from and the encoder command templates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile_choice.h"

namespace quillet {

inline constexpr int kMaxProfiles = 64;
inline constexpr std::size_t kListEntryBytes = 32;

template <std::size_t N>
using TextList = char[N][kListEntryBytes];
template <std::size_t N>
using NumberList = std::int32_t[N];

struct OutputProfile {
  char name[256];
  char profile_shortname[32];
  char file_extname[8];
  TextList<16> video_codec;
  TextList<16> video_quality;
  NumberList<16> video_bitrate;
  NumberList<16> video_qscale;
  TextList<64> video_size;
  NumberList<64> video_width;
  NumberList<64> video_height;
  TextList<16> video_frame;
  TextList<8> video_aspect;
  TextList<8> video_tvtype;
  TextList<16> audio_codec;
  TextList<32> audio_quality;
  NumberList<32> audio_bitrate;
  TextList<16> audio_sample;
  std::int32_t flag_onlyaudio;
  std::int32_t flag_psp;
  char command1[1024];
  char command2[1024];
  char joincmd[256];
};

// Kind markers: case-sensitive pieces of profile_shortname that select behaviour.
namespace kind {
inline constexpr char kOriginal[] = "original";
inline constexpr char kVcd[] = "vcd";
inline constexpr char kDvd[] = "dvd";
inline constexpr char kImage[] = "img";
inline constexpr char kVcdImage[] = "vcdimg";
inline constexpr char kSvcdImage[] = "svcdimg";
inline constexpr char kDvdImage[] = "dvdimg";
inline constexpr char kAvi[] = "avi";
}  // namespace kind

bool HasKindMarker(const OutputProfile& profile, std::string_view marker);
inline bool IsOriginalProfile(const OutputProfile& p) { return HasKindMarker(p, kind::kOriginal); }
inline bool IsDiscProfile(const OutputProfile& p) {
  return HasKindMarker(p, kind::kVcd) || HasKindMarker(p, kind::kDvd);
}
inline bool IsDiscImageProfile(const OutputProfile& p) { return HasKindMarker(p, kind::kImage); }
inline bool IsAviProfile(const OutputProfile& p) { return HasKindMarker(p, kind::kAvi); }

// List access as every consumer does it: a list ends at its first empty entry, and an index
// outside the list reads as the empty text or 0.
template <std::size_t N>
std::string_view ListEntry(const TextList<N>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) return {};
  return std::string_view(list[index], ::strnlen(list[index], kListEntryBytes));
}
template <std::size_t N>
int ListLength(const TextList<N>& list) {
  std::size_t n = 0;
  while (n < N && list[n][0] != '\0') ++n;
  return static_cast<int>(n);
}
template <std::size_t N>
std::int32_t NumberAt(const NumberList<N>& list, int index) {
  return (index < 0 || static_cast<std::size_t>(index) >= N) ? 0 : list[index];
}

// "{a,b,c}" lists. Entries longer than 31 characters are cut and entries past the list's
// capacity are dropped. Both return 1 when the value holds a '{' and 0 (list untouched)
// otherwise.
int ParseTextList(std::string_view value, char (*entries)[kListEntryBytes], std::size_t capacity);
int ParseNumberList(std::string_view value, std::int32_t* numbers, std::size_t capacity);
template <std::size_t N>
int ParseTextList(std::string_view value, TextList<N>& list) {
  return ParseTextList(value, list, N);
}
template <std::size_t N>
int ParseNumberList(std::string_view value, NumberList<N>& list) {
  return ParseNumberList(value, list, N);
}

// Two parallel tables of kMaxProfiles slots; a profile's index is its section's position in
// the database.
class ProfileTable {
 public:
  void Clear();
  const OutputProfile* ProfileAt(int index) const;  // null for an empty or invalid slot
  ProfileChoice* ChoiceAt(int index);
  const ProfileChoice* ChoiceAt(int index) const;
  OutputProfile& NewProfile(int index);  // zero-filled
  ProfileChoice& NewChoice(int index);   // with the default choices

 private:
  std::array<std::unique_ptr<OutputProfile>, kMaxProfiles> profiles_;
  std::array<std::unique_ptr<ProfileChoice>, kMaxProfiles> choices_;
};

// Empty text for an index outside the list.
const std::string& ProfileNameAt(const std::vector<std::string>& profileNames, int index);

// Reads every named profile from the plain database at `path` into slots 0, 1, ... (at most
// kMaxProfiles).
void LoadProfiles(const std::string& path, const std::vector<std::string>& profileNames,
                  ProfileTable& table);

}  // namespace quillet
