// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own command run once a job has made all its clips (a sound, a script that
// moves the clips on): the JobEndCommand setting.
#include "core/app_settings.h"

namespace quillet {

inline constexpr char kJobEndCommandKey[] = "JobEndCommand";

// Starts the command detached and without a shell, its words split at blanks as the
// shutdown command's are; nothing when the setting is empty. False when it could not start.
bool RunJobEndCommand(const AppSettings& settings);

}  // namespace quillet
