// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillet {

// The start of the first frame at or after `seconds` on a grid of `frameRate` frames a
// second counted from 0; `seconds` itself when the rate is unknown (0 or less). A time a
// hair under a frame's start (a binary fraction of it) counts as that frame.
double FrameAtOrAfter(double seconds, double frameRate);

// The frame a position of the timeline stands for, where the player has not said which
// frame it shows there: a thumb the player put there was rounded to its nearest position
// from the frame's time, a seek the window asked for shows the first frame at or after it.
// Both are the first frame at or after half a position before the position's time. Never
// past `duration` (the end of the video's last frame), never before 0.
double FrameAtPosition(int position, int scale, double duration, double frameRate);

}  // namespace quillet
