// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's facts read by libav in this process, the very ones ffprobe states: starting
// ffprobe costs a fifth of a second each time, most of a short clip's time.
#include <atomic>
#include <string>

#include "media/media_probe.h"

namespace quillet::media {

enum class ReadingEnd {
  kRead,
  kCannotOpen,   // the library cannot open it here; ffprobe may still
  kInterrupted,  // `quit` turned true
};

// Reads what `detail` asks for (ProbeDetail). A read error in the middle of the listings ends
// them there, as ffprobe's do; pictures that do not decode are left out of the frame times.
// Checks `quit` between reads.
ReadingEnd ReadSourceHere(const std::string& path, unsigned detail, MediaFacts& facts,
                          std::string& error, const std::atomic<bool>& quit);

}  // namespace quillet::media
