// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a stream copy of a file can start, as the encoder tool finds it: the key frames that
// decode on their own (a cut at key frames starts its clips there), or those an exact cut can
// copy from after pictures it encodes again. A flagged key frame that leans on earlier
// pictures is neither, so these and not the container's key flags give the plan's times, the
// plan line's and the timeline's marks.
#include <chrono>
#include <string>
#include <vector>

namespace quillet {

// Both lists come from one reading of the file; times are those clips are cut at, in order.
struct CopyStarts {
  bool ok = false;
  std::string error;
  std::vector<double> keyFrame;  // where a cut at key frames can start
  std::vector<double> exact;     // where an exact cut can copy from
};

// Asks the encoder tool in `toolFolder` (ends in '/'). `to` below 0: to the file's end.
CopyStarts ListCopyStarts(const std::string& toolFolder, const std::string& source,
                          double from = 0.0, double to = -1.0,
                          std::chrono::milliseconds timeLimit = std::chrono::minutes(5));

// The clips of [starts, ends) an exact cut encodes again from their first picture to their
// last: those holding fewer than two of the exact cut's copy starts (a copy runs from one to
// the next), unless they run to the file's end, where the copy runs to the end too.
std::vector<int> WhollyEncodedClips(const std::vector<std::pair<double, double>>& clips,
                                    const std::vector<double>& exactStarts, double duration);

}  // namespace quillet
