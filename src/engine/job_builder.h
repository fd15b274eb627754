// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's way to a job value: its shared state, the settings and the current profile
// with the user's choices in it.
#include "core/app_settings.h"
#include "core/output_profile.h"
#include "engine/job.h"
#include "engine/splitter_state.h"

namespace quillet {

// The job the window's state describes. Without a current profile the job's profile is null
// (the engine then refuses it).
Job JobFromWindow(const SplitterState& state, const AppSettings& settings,
                  const ProfileTable& table);

}  // namespace quillet
