// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/profile_lookup.h"

#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_reporter.h"
#include "core/ascii_case.h"
#include "core/maker_groups.h"

namespace quillet::cli {

// Turns profile names and --set keys from the command line into table indexes and choice fields,
// and prints the lists a user picks them from. SlotOf ties each key to the profile's list and to
// the field it sets; ListChoices and ApplyChoices both go through it, so a printed index means the
// same entry when it is applied.
int FindProfile(const ProfileTable& table, int count, const std::string& name) {
  for (int i = 0; i < count; ++i) {
    const OutputProfile* p = table.ProfileAt(i);
    if (p && name == p->profile_shortname) return i;
  }
  // A separate pass, so that an exact short name late in the table wins over a full name that
  // matches earlier.
  for (int i = 0; i < count; ++i) {
    const OutputProfile* p = table.ProfileAt(i);
    if (p && LowerAscii(name) == LowerAscii(p->name)) return i;
  }
  return -1;
}

std::string GroupOf(const OutputProfile& profile) {
  const std::string shortname = profile.profile_shortname;
  // The prefix may stand anywhere in the short name, and the first group that fits wins, so the
  // order of kMakerGroups matters.
  for (const MakerGroup& group : kMakerGroups) {
    if (shortname.find(group.prefix) != std::string::npos) return group.shownName;
  }
  return {};
}

void ListProfiles(const ProfileTable& table, int count, bool json, std::ostream& out) {
  for (int i = 0; i < count; ++i) {
    const OutputProfile* p = table.ProfileAt(i);
    const ProfileChoice* c = table.ChoiceAt(i);
    // A profile without a choice record is still listed; a record hides it with showprofile 0.
    if (!p || (c && c->showprofile == 0)) continue;
    if (json) {
      out << "{\"short_name\":" << JsonString(p->profile_shortname)
          << ",\"name\":" << JsonString(p->name) << ",\"group\":" << JsonString(GroupOf(*p))
          << "}\n";
    } else {
      out << p->profile_shortname << '\t' << p->name << '\t' << GroupOf(*p) << '\n';
    }
  }
}

namespace {

template <std::size_t N>
std::vector<std::string> Entries(const TextList<N>& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < ListLength(list); ++i) entries.emplace_back(ListEntry(list, i));
  return entries;
}

// A --set key's list in the profile and the choice it sets; no field for an unknown key.
struct ChoiceSlot {
  std::vector<std::string> entries;
  // Points into the ProfileChoice given to SlotOf, so it must not outlive that object.
  std::int32_t* field = nullptr;
};

// A key in kChoiceKeys also needs a line here, or ListChoices prints nothing for it and
// ApplyChoices rejects it.
ChoiceSlot SlotOf(const OutputProfile& profile, ProfileChoice& choice, const std::string& key) {
  if (key == "video-quality") return {Entries(profile.video_quality), &choice.video_quality};
  if (key == "video-size") return {Entries(profile.video_size), &choice.video_size};
  if (key == "frame-rate") return {Entries(profile.video_frame), &choice.video_frame};
  if (key == "aspect") return {Entries(profile.video_aspect), &choice.video_aspect};
  if (key == "audio-quality") return {Entries(profile.audio_quality), &choice.audio_quality};
  if (key == "sample-rate") return {Entries(profile.audio_sample), &choice.audio_sample};
  return {};
}

}  // namespace

bool ApplyChoices(const OutputProfile& profile, const std::map<std::string, int>& choices,
                  ProfileChoice& choice, std::string& error) {
  for (const auto& [key, index] : choices) {
    const ChoiceSlot slot = SlotOf(profile, choice, key);
    if (!slot.field) {
      error = "unknown choice " + key;
      return false;
    }
    const int length = static_cast<int>(slot.entries.size());
    // A list of 3 entries takes 0 to 2. Choices set before the failing one stay set in `choice`.
    if (index >= length) {
      error = key + " " + std::to_string(index) + " is not in the profile's list of " +
              std::to_string(length) + (length == 1 ? " entry" : " entries");
      return false;
    }
    *slot.field = index;
  }
  return true;
}

void ListChoices(const OutputProfile& profile, bool json, std::ostream& out) {
  // Gives SlotOf a field to point at; its values are not read.
  ProfileChoice scratch;
  for (const char* key : kChoiceKeys) {
    const ChoiceSlot slot = SlotOf(profile, scratch, key);
    for (std::size_t i = 0; i < slot.entries.size(); ++i) {
      if (json) {
        out << "{\"key\":" << JsonString(key) << ",\"index\":" << i
            << ",\"entry\":" << JsonString(slot.entries[i]) << "}\n";
      } else {
        out << key << '=' << i << '\t' << slot.entries[i] << '\n';
      }
    }
  }
}

}  // namespace quillet::cli
