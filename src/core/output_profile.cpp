// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/output_profile.h"

#include <cstring>

#include "platform/ini_document.h"

namespace quillet {
namespace {

// Calls `store(k, entry)` for each entry of a "{a,b,c}" list; false when there is no '{'.
template <typename Store>
bool ForEachListEntry(std::string_view value, Store store) {
  // Text before the '{' and after the first '}' is ignored, and a missing '}' lets the list run to
  // the end of the value.
  const auto open = value.find('{');
  if (open == std::string_view::npos) return false;
  value.remove_prefix(open + 1);
  const auto close = value.find('}');
  if (close != std::string_view::npos) value = value.substr(0, close);
  std::size_t k = 0;
  while (true) {
    const auto comma = value.find(',');
    // Runs even for an empty piece, so "{}" stores one empty entry and "{a,,b}" keeps b at index
    // 2.
    store(k++, value.substr(0, comma));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return true;
}

// Reads an optional sign and digits after leading blanks, stops at the first other character, and
// gives 0 when there are no digits: " 12x" is 12.
std::int32_t EntryNumber(std::string_view entry) {
  entry = entry.substr(0, kListEntryBytes - 1);
  std::size_t i = 0;
  while (i < entry.size() && (entry[i] == ' ' || entry[i] == '\t')) ++i;
  bool negative = false;
  if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) negative = entry[i++] == '-';
  // At most 31 characters, so the digits cannot overflow 64 bits before the clamp.
  long long value = 0;
  for (; i < entry.size() && entry[i] >= '0' && entry[i] <= '9'; ++i) {
    value = value * 10 + (entry[i] - '0');
    // Holds the value one past the 32-bit maximum, so further digits cannot carry it away: a minus
    // sign then gives -2147483648, and without one the clamp below gives 2147483647.
    if (value > 0x7fffffffLL) value = 0x80000000LL;
  }
  value = negative ? -value : value;
  if (value > 0x7fffffffLL) value = 0x7fffffffLL;
  return static_cast<std::int32_t>(value);
}

// Cuts the text to N - 1 characters to leave room for the NUL: an eight-byte field keeps seven.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

// Finds the marker anywhere in the short name, so one name can match several kinds: "vcdimg" holds
// both "vcd" and "img" and counts as a disc and as a disc image profile.
bool HasKindMarker(const OutputProfile& profile, std::string_view marker) {
  const std::string_view shortname(profile.profile_shortname,
                                   ::strnlen(profile.profile_shortname,
                                             sizeof profile.profile_shortname));
  return shortname.find(marker) != std::string_view::npos;
}

// Entries past the last one in the value keep their former contents; a list zeroed beforehand, as
// NewProfile leaves it, therefore ends right after the last one stored.
int ParseTextList(std::string_view value, char (*entries)[kListEntryBytes], std::size_t capacity) {
  return ForEachListEntry(value, [&](std::size_t k, std::string_view entry) {
    if (k < capacity) CopyText(entries[k], entry);
  }) ? 1 : 0;
}

int ParseNumberList(std::string_view value, std::int32_t* numbers, std::size_t capacity) {
  return ForEachListEntry(value, [&](std::size_t k, std::string_view entry) {
    if (k < capacity) numbers[k] = EntryNumber(entry);
  }) ? 1 : 0;
}

// Destroys the records, so pointers and references obtained from the table earlier are dead
// afterwards.
void ProfileTable::Clear() {
  for (auto& slot : profiles_) slot.reset();
  for (auto& slot : choices_) slot.reset();
}

const OutputProfile* ProfileTable::ProfileAt(int index) const {
  return (index < 0 || index >= kMaxProfiles) ? nullptr : profiles_[index].get();
}

ProfileChoice* ProfileTable::ChoiceAt(int index) {
  return (index < 0 || index >= kMaxProfiles) ? nullptr : choices_[index].get();
}

const ProfileChoice* ProfileTable::ChoiceAt(int index) const {
  return (index < 0 || index >= kMaxProfiles) ? nullptr : choices_[index].get();
}

// Replaces any record already in the slot, which ends the life of pointers to it. at() throws
// std::out_of_range for a bad index, where ProfileAt answers null.
OutputProfile& ProfileTable::NewProfile(int index) {
  profiles_.at(index) = std::make_unique<OutputProfile>();  // value-initialised: all zero
  return *profiles_[index];
}

ProfileChoice& ProfileTable::NewChoice(int index) {
  choices_.at(index) = std::make_unique<ProfileChoice>();
  return *choices_[index];
}

const std::string& ProfileNameAt(const std::vector<std::string>& profileNames, int index) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  return (index < 0 || static_cast<std::size_t>(index) >= profileNames.size())
             ? kNone
             : profileNames[index];
}

// Fills profile records only; the choices are left to NewChoice. Slots past the last name keep
// what they held, so a reload with fewer names needs Clear first.
void LoadProfiles(const std::string& path, const std::vector<std::string>& profileNames,
                  ProfileTable& table) {
  platform::IniDocument ini;
  ini.LoadFile(path);
  constexpr std::size_t kListValueBuffer = 2048;

  const int count = static_cast<int>(profileNames.size());
  for (int i = 0; i < count && i < kMaxProfiles; ++i) {
    OutputProfile& p = table.NewProfile(i);
    CopyText(p.name, ProfileNameAt(profileNames, i));
    const std::string_view section = p.name;
    auto text = [&](const char* key, std::size_t size) {
      return ini.ReadText(section, key, "", size);
    };
    // The generic parameter keeps the array's size, from which ParseTextList takes the capacity.
    auto textList = [&](const char* key, auto& list) {
      ParseTextList(text(key, kListValueBuffer), list);
    };
    auto numberList = [&](const char* key, auto& list) {
      ParseNumberList(text(key, kListValueBuffer), list);
    };

    CopyText(p.profile_shortname, text("profile_shortname", sizeof p.profile_shortname));
    CopyText(p.file_extname, text("file_extname", sizeof p.file_extname));
    textList("video_codec", p.video_codec);
    textList("video_quality", p.video_quality);
    numberList("video_bitrate", p.video_bitrate);
    numberList("video_qscale", p.video_qscale);
    textList("video_size", p.video_size);
    numberList("video_width", p.video_width);
    numberList("video_height", p.video_height);
    textList("video_frame", p.video_frame);
    textList("video_aspect", p.video_aspect);
    textList("video_tvtype", p.video_tvtype);
    textList("audio_codec", p.audio_codec);
    textList("audio_quality", p.audio_quality);
    numberList("audio_bitrate", p.audio_bitrate);
    textList("audio_sample", p.audio_sample);
    p.flag_onlyaudio = text("flag_onlyaudio", 4) == "yes" ? 1 : 0;
    p.flag_psp = text("flag_psp", 4) == "yes" ? 1 : 0;
    CopyText(p.command1, text("command1", sizeof p.command1));
    CopyText(p.command2, text("command2", sizeof p.command2));
    CopyText(p.joincmd, text("joincmd", sizeof p.joincmd));
  }
}

}  // namespace quillet
