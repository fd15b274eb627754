// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the marked range is cut: the mode and the number of each mode's field. The settings,
// the window, a job and the planner's request each hold one, so a copy between them is one
// assignment.

namespace quillet {

enum SplitMode : int {
  kSplitOneBlock = 0,
  kSplitIntoClips = 1,
  kSplitEverySeconds = 2,
  kSplitEveryMegabytes = 3,
};

// The defaults are what a new user's window shows.
struct SplitChoices {
  int mode = kSplitOneBlock;  // a SplitMode; an int, as the settings file and a plan hold it
  double clips = 4;           // N clips
  double seconds = 600;       // a clip every N seconds
  // The window's field counts whole seconds (2.9 cuts every 2 s); the command line's
  // --every 2.5 means what it says.
  bool fractionalSeconds = false;
  double megabytes = 740;  // clips of up to N megabytes
};

}  // namespace quillet
