// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Profiles by name for the command line: finding one, listing the shown ones, and applying
// --set choices to it.
#include <map>
#include <ostream>
#include <string>

#include "core/output_profile.h"
#include "core/profile_choice.h"

namespace quillet::cli {

// The index of the profile whose short name is `name`, or else whose full name is `name`
// (letter case aside); -1 when there is none.
int FindProfile(const ProfileTable& table, int count, const std::string& name);

// Short name, full name and group of every shown profile: tab-separated lines, or JSON lines.
void ListProfiles(const ProfileTable& table, int count, bool json, std::ostream& out);

// The group a profile is listed under ("Generic", "Apple", ...); empty when none fits.
std::string GroupOf(const OutputProfile& profile);

// What each --set index means for the profile: "KEY=INDEX<TAB>entry" lines, or JSON lines.
void ListChoices(const OutputProfile& profile, bool json, std::ostream& out);

// Sets the chosen indexes; false with the reason when an index is outside its list.
bool ApplyChoices(const OutputProfile& profile, const std::map<std::string, int>& choices,
                  ProfileChoice& choice, std::string& error);

}  // namespace quillet::cli
