// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plan as JSON lines: a head line with the source and the job, then a line per unit. Read
// back and written again it gives the same bytes. File names need not be UTF-8 (json_text).
#include <string>

#include "engine/plan.h"

namespace quillet {

inline constexpr int kPlanSchema = 1;

std::string WritePlan(const Plan& plan);

// False, with "line N: why" in `error`, for text that is not a plan of this schema, is
// damaged or ends before its last unit. The job comes back without its profile, which the
// reader finds again by plan.job.profileIndex and plan.profileName.
bool ReadPlan(const std::string& text, Plan& plan, std::string& error);

}  // namespace quillet
