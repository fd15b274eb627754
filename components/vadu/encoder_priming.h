// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The samples an audio encoder puts ahead of the sound it is given (MP3's 1105, AC3's 256).
// A container with an edit list or a stated delay tells the player to skip them; AVI states
// none, so its sound plays that much late unless the clip's sound starts that much later.
#include <string>

namespace quillet::tools {

// As libavcodec reports it once the named encoder is open at `sampleRate`; 0 when the encoder
// is missing or cannot be opened here.
int EncoderPrimingSamples(const std::string& encoder, int sampleRate);

}  // namespace quillet::tools
