// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quillet-split --plan and --from-plan: a job's plan printed instead of made, and one unit of
// such a plan made on its own, as a scheduler running units in parallel asks.
#include <string>

#include "cli/cli_reporter.h"
#include "core/output_profile.h"
#include "engine/job.h"
#include "engine/plan.h"
#include "engine/split_job.h"

namespace quillet::cli {

// The plan of `job` with the pictures counted from the source's frames and the names free
// in the output folder now. False with the reason in `error`. An exact copy that cannot be
// done is planned at key frames unless --cut exact asked for it; `note` then says so. A
// key-frame copy's clips start where the encoder tool in `toolFolder` finds groups that
// decode on their own.
bool PlanOfJob(Job job, const std::string& toolFolder, Plan& plan, std::string& error,
               std::string& note);

// Makes unit `unitIndex` of the plan in `planPath` and returns the exit status.
int RunPlanUnit(const std::string& planPath, int unitIndex, const ProfileTable& table,
                int profileCount, SplitJobDriver& driver, CliReporter& reporter, bool json);

}  // namespace quillet::cli
