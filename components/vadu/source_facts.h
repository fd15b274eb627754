// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source's facts read in this process, as ffprobe states them: starting ffprobe for them
// costs a fifth of a second of every clip, most of a short clip's time.
#include <string>

#include "media/media_probe.h"

namespace quillet::tools {

// The fields media::ProbeMedia asks ffprobe for, written the way its "flat" writer does.
// False, with the library's reason, when the file cannot be opened or read.
bool ReadSourceFactsText(const std::string& path, std::string& flatText, std::string& error);

// The facts media::ProbeMedia(path, kProbeBasic) gives, without starting ffprobe.
bool ReadSourceFacts(const std::string& path, media::MediaFacts& facts, std::string& error);

}  // namespace quillet::tools
