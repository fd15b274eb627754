// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Before an exact copy runs: which of its clips hold nothing an exact cut can copy, so that
// it encodes them again whole, said with the cut that would copy them.
#include <string>

#include "engine/job.h"

namespace quillet::cli {

// Empty when the job is no exact copy or every clip copies something.
std::string WhollyEncodedNote(const Job& job, const std::string& toolFolder);

}  // namespace quillet::cli
