// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fitting an encode plan to the source it reads: which of its streams go in, a made-up
// silent track where the container needs sound, and de-interlacing for progressive output.
#include <string>

#include "media/media_probe.h"
#include "vadu_options.h"

namespace quillet::tools {

// False, with the reason in `error`, when the profile cannot be made from this source (no
// video to encode). `notes` gets one line per change made.
bool FitPlanToSource(const media::MediaFacts& source, EncodePlan& plan, std::string& notes,
                     std::string& error);

}  // namespace quillet::tools
