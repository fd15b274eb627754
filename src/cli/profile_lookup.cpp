// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/profile_lookup.h"

#include "cli/cli_reporter.h"
#include "core/ascii_case.h"
#include "core/maker_groups.h"

namespace quillet::cli {

int FindProfile(const ProfileTable& table, int count, const std::string& name) {
  for (int i = 0; i < count; ++i) {
    const OutputProfile* p = table.ProfileAt(i);
    if (p && name == p->profile_shortname) return i;
  }
  for (int i = 0; i < count; ++i) {
    const OutputProfile* p = table.ProfileAt(i);
    if (p && LowerAscii(name) == LowerAscii(p->name)) return i;
  }
  return -1;
}

std::string GroupOf(const OutputProfile& profile) {
  const std::string shortname = profile.profile_shortname;
  for (const MakerGroup& group : kMakerGroups) {
    if (shortname.find(group.prefix) != std::string::npos) return group.shownName;
  }
  return {};
}

void ListProfiles(const ProfileTable& table, int count, bool json, std::ostream& out) {
  for (int i = 0; i < count; ++i) {
    const OutputProfile* p = table.ProfileAt(i);
    const ProfileChoice* c = table.ChoiceAt(i);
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

bool ApplyChoices(const OutputProfile& profile, const std::map<std::string, int>& choices,
                  ProfileChoice& choice, std::string& error) {
  for (const auto& [key, index] : choices) {
    int length = 0;
    std::int32_t* field = nullptr;
    if (key == "video-quality") {
      length = ListLength(profile.video_quality), field = &choice.video_quality;
    } else if (key == "video-size") {
      length = ListLength(profile.video_size), field = &choice.video_size;
    } else if (key == "frame-rate") {
      length = ListLength(profile.video_frame), field = &choice.video_frame;
    } else if (key == "aspect") {
      length = ListLength(profile.video_aspect), field = &choice.video_aspect;
    } else if (key == "audio-quality") {
      length = ListLength(profile.audio_quality), field = &choice.audio_quality;
    } else if (key == "sample-rate") {
      length = ListLength(profile.audio_sample), field = &choice.audio_sample;
    }
    if (!field) {
      error = "unknown choice " + key;
      return false;
    }
    if (index >= length) {
      error = key + " " + std::to_string(index) + " is not in the profile's list of " +
              std::to_string(length) + (length == 1 ? " entry" : " entries");
      return false;
    }
    *field = index;
  }
  return true;
}

}  // namespace quillet::cli
