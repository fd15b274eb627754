// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbered sources as phones and cameras write them: pictures flagged as key frames (the MP4
// sync samples, the packet's key flag) that do not decode on their own. Each is a numbered
// source (numbered_media.h) made by ffmpeg, then, where needed, written again by libav or
// cut by ffmpeg so that its flags or its edit list say what real files say.
#include <string>
#include <vector>

#include "numbered_media.h"

namespace quillet::testing {

struct UncleanSource {
  NumberedSource source;
  // Every this many video packets (decoding order) is flagged as a key frame, whatever the
  // picture is; 0: the encoder's flags are kept.
  int flagEvery = 0;
  // Above 0: the file is ffmpeg's stream copy of the made source from this second, so the
  // pictures from the key frame before it to it are kept but hidden behind an edit list.
  double hideBefore = 0.0;
  // Its codec is one an exact cut encodes again at the seams (MPEG-1 is not).
  bool exactCut = true;
};

// H.264 and HEVC P pictures flagged as key frames, H.264 recovery-point I pictures (with and
// without leading pictures that others refer to) and HEVC CRA pictures that open groups, and an MP4 whose edit list hides its first pictures: noisy
// and finely coded, so that a megabyte holds about a second of it. MPEG-2 in a program stream
// and MPEG-4 Part 2 in AVI with open groups, Xvid's packed B-frames and MPEG-1 with closed
// groups, as they come.
std::vector<UncleanSource> UncleanSources();

// Writes the source to `path`; `scratch` is a folder for the intermediate file.
bool MakeUncleanSource(const UncleanSource& source, const std::string& path,
                       const std::string& scratch, std::string& error);

// Writes `input` again to `output` (same container) with every `every`-th video packet in
// decoding order flagged as a key frame.
bool FlagVideoPackets(const std::string& input, const std::string& output, int every,
                      std::string& error);

}  // namespace quillet::testing
