// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one vadu run is asked to do, read from its command line:
//   -sfm NAME "INPUT" -ss START -endpos LENGTH|Nmb [-cut keyframe|exact] [-threads N]
//   [-taken number|fail] TEMPLATE... -o "OUTPUT"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::tools {

struct VaduRequest {
  std::string regionName;
  std::string input;         // as named on the command line: a video or a decode script
  double startSeconds = 0.0;
  double lengthSeconds = 0.0;     // when sizeLimitMiB is 0
  std::uint64_t sizeLimitMiB = 0;  // -endpos Nmb: a size-limited clip
  std::vector<std::string> templateWords;
  // How a stream copy is cut: "keyframe" or "exact"; empty when the command line does not
  // say (a copy is then cut exactly where that can be done, else at key frames).
  std::string cut;
  // -threads N: the decoder's threads (clips encoded at once share the cores); 0: ffmpeg's
  // own choice.
  int decodeThreads = 0;
  // -taken fail: a clip whose name is taken when it is finished fails instead of taking the
  // next free numbered name, so that a clip is never made twice under two names.
  bool otherNameAllowed = true;
  std::string output;
};

// False, with the reason in `error`, when the command line is not of the form above or a
// value is unusable. The template's words are only collected here (TranslateTemplate in
// vadu_options.h judges them); the input is the argument right after -sfm NAME.
bool ParseRequest(const std::vector<std::string>& args, VaduRequest& request,
                  std::string& error);

}  // namespace quillet::tools
