// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Powering the computer off once a job is done, when the user asked for it.
#include <string>

#include "core/app_settings.h"

namespace quillet {

// The command that powers the machine off: the ShutdownCommand setting when it is not
// empty, otherwise the system's own ("shutdown -P now" on major version 5, else
// "systemctl poweroff").
std::string ShutdownCommandLine(const AppSettings& settings);

// Starts that command detached and without a shell: its words are split at blanks, so the
// setting cannot carry shell syntax. Whether it worked is not reported; the machine either
// goes down or it does not.
void ShutDownComputer(const AppSettings& settings);

}  // namespace quillet
