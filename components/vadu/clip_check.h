// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A written clip read back before it counts as made: the file opens and reads to its end
// without a fault (its trailer written, nothing cut short), its first pictures decode without
// a complaint (past its second key frame when that comes early: an encoded start and the copy
// after it), its last group decodes when it is short, and it holds the pictures and the sound
// the plan says. Only those few pictures are decoded, so the check costs a small share of a
// copy and little of an encode.
#include <cstdint>
#include <functional>
#include <string>

namespace quillet::tools {

struct ClipPlan {
  std::int64_t pictures = -1;  // exactly this many; -1: not known (an encode's own count)
  double seconds = 0.0;        // the picture's planned length; 0: not known
  // The sound must last as long as the picture, within a sound frame. ffmpeg's stop at a size
  // ends the sound where the muxer had got to, which may be short of the picture.
  bool soundAsLongAsPicture = true;
  // How many sound frames the sound may be off the picture: one for a copy, whose packets go
  // to the clip that holds their middle; two for an encode, whose encoder pads its last frame
  // and whose container may not state the encoder's priming (MP3 in AVI).
  double soundFramesOff = 1.0;
  // How long the source's sound lasts in the clip's range, where the source's sound span is
  // known: it may begin after the picture, or end before or after it. Negative: as long as
  // the picture.
  double soundSeconds = -1.0;
};

// Where a clip lies in its source, in seconds: its first picture, the end of its last, and
// the end of the range it was cut for (past the pictures where the source's end is).
struct SoundSpan {
  double first = 0.0;
  double pictureEnd = 0.0;
  double rangeEnd = 0.0;
};

// ClipPlan::soundSeconds of the clip, where the source's sound runs from `soundStart` to
// `soundEnd` (an end of 0: not known).
double SoundInClip(const SoundSpan& clip, double soundStart, double soundEnd);

struct ClipCheck {
  bool ok = false;
  bool cancelled = false;
  std::string reason;  // why the clip is no clip
  std::int64_t pictures = 0;
  double videoSeconds = 0.0;  // from the first picture to the end of the last
  double audioSeconds = 0.0;  // of the first sound track; 0 without one
};

ClipCheck CheckWrittenClip(const std::string& path, const ClipPlan& plan,
                           const std::function<bool()>& cancelled);

}  // namespace quillet::tools
