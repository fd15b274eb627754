// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first picture of a clip, found in this process the way ffmpeg finds it when it decodes
// from `-ss SEEK` with -copyts -start_at_zero and one decoding thread: ffmpeg's own start
// costs a fifth of a second of every clip.
//
// Only the plain case is answered here: a container that seeks by its index and times every
// packet, and a decoder that gives the picture promptly without a word of complaint. Anything
// else (a transport stream's discontinuities, pictures without times, a warning, a late
// picture) is left to ffmpeg's look, which judges it.
#include <functional>
#include <optional>
#include <string>

namespace quillet::tools {

struct FirstPicture {
  bool answered = false;      // false: ask ffmpeg
  std::optional<double> time;  // seconds from the file's start, exact to the microsecond
  double tickRate = 0.0;       // ticks a second of the video's time base
};

// The first picture at or after `from` (seconds from the file's start) when decoding from
// `seek` (0: from the file's start, no seek). A picture that comes more than `latest` seconds
// after `from` is not answered here.
FirstPicture FindFirstPictureHere(const std::string& video, double from, double seek,
                                  double latest, const std::function<bool()>& stopped);

// The time of the first picture at or after `from` (seconds from the file's start) by the
// packets' own times, without decoding: nothing where the container is not the plain case
// above or a packet near `from` has no time.
std::optional<double> FirstPictureTimeAtOrAfter(const std::string& video, double from,
                                                const std::function<bool()>& stopped);

}  // namespace quillet::tools
