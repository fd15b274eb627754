// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last step of a job that joins its segments: the clips, made one per segment, go into
// one file in their order by the join tool (their packets copied, nothing encoded again),
// which checks that file before it gets its name. Only then are the clips removed; a join
// that fails keeps them.
#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/job_context.h"

namespace quillet {

inline constexpr char kJoinToolName[] = "clipjoin";
inline constexpr char kJoinFailedText[] =
    "The segments were cut, but they could not be joined into one file:\n%s\nThe %d clips "
    "of the segments are kept.";
inline constexpr char kJoiningPhaseText[] = "Joining the segments";

// "<source's stem>_joined<the clips' extension>" in the output folder.
std::string JoinedClipPath(const Job& job, const std::string& firstClip);

class SegmentJoiner {
 public:
  SegmentJoiner(JobContext& context, const Job& job) : ctx_(context), job_(job) {}

  // Joins `clips` (two or more, in order). True with the joined file's path in `joined`;
  // false after telling why (a stop says nothing: the job's end tells of it).
  bool Join(const std::vector<std::string>& clips, std::string& joined);

 private:
  JobContext& ctx_;
  const Job& job_;
};

}  // namespace quillet
