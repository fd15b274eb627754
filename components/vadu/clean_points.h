// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where an exact cut of a file can copy from: the key frames that decode on their own and at
// which a copy may follow pictures encoded again. A clip that holds no whole group from one of
// them to the next is encoded again from its first picture to its last, which a job can tell
// before it starts by asking the tool:
//
//   vadu --clean-points FILE [FROM [TO]]
//
// and, for a cut at key frames, which may start at every group that decodes on its own
// (a copy there follows no encoded picture):
//
//   vadu --key-frame-points FILE [FROM [TO]]
//
// and both from one reading of the file, each line "exact TIME" or "key-frame TIME":
//
//   vadu --copy-points FILE [FROM [TO]]
//
// prints the times of those key frames, in seconds from the file's first timestamp as the
// player shows it (the times clips are cut at), one a line with six decimals, and ends with
// status 0; a file it cannot read ends it with status 1 and the reason on standard error.
// Without a range the whole file is read (its packets, not its pictures); with one, only from
// the key frame before FROM up to the first clean one at or after TO (to the file's end where
// none follows, as an exact cut there would read too). Pictures whose codec marks leave open
// whether they decode on their own are decoded to tell, at most a group each.
#include <ostream>
#include <string>
#include <vector>

#include "copy_cut.h"

namespace quillet::tools {

struct CleanPoints {
  bool ok = false;
  std::string error;
  std::vector<double> seconds;          // where an exact cut can copy from, in showing order
  std::vector<double> keyFrameSeconds;  // where a key-frame cut can start, in showing order
};

// The clean points from `from` to `to` (seconds, as above; `to` below 0: the file's end):
// where an exact cut can copy from, and where a key-frame cut can start.
CleanPoints ListCleanPoints(const std::string& path, double from, double to,
                            const CutCancelled& cancelled);

// Whether `args` (the command line after the program's name) asks for the listing.
bool AsksForCleanPoints(const std::vector<std::string>& args);

// Runs the listing `args` asks for; returns the exit status.
int RunCleanPointListing(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& log);

}  // namespace quillet::tools
