// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/segment_join.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/format_text.h"
#include "core/paths.h"
#include "engine/command_line.h"

namespace quillet {
namespace {

constexpr int kJoinWaitSliceMs = 50;

// Keeps a path with spaces one argument of the tool's command line.
std::string Quoted(const std::string& path) { return "\"" + EscapeQuoted(path) + "\""; }

}  // namespace

// The folder is prefixed as it stands, so it must end in a slash. Source "/v/trip.part1.avi" with
// first clip "a.mkv" gives "trip.part1_joined.mkv".
std::string JoinedClipPath(const Job& job, const std::string& firstClip) {
  std::string stem = job.sourcePath.substr(job.sourcePath.rfind('/') + 1);
  // A dot at position 0 is part of the name: ".hidden" stays whole.
  if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
    stem.resize(dot);
  }
  const std::string clipName = firstClip.substr(firstClip.rfind('/') + 1);
  const std::size_t dot = clipName.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : clipName.substr(dot);
  return job.outputFolder + stem + "_joined" + extension;
}

// JoinClips deletes the clips as soon as this returns true, so every failure path must return
// false.
bool SegmentJoiner::Join(const std::vector<std::string>& clips, std::string& joined) {
  const int kept = static_cast<int>(clips.size());
  auto fail = [&](const std::string& why) {
    ctx_.reporter.ShowMessage(FormatText(kJoinFailedText, why.c_str(), kept), ctx_.displayName,
                              MessageButtons::kOk);
    return false;
  };
  const std::string wanted = JoinedClipPath(job_, clips.front());
  // The clips go in a list of the job's own: any number of them, any byte in their names.
  const std::string listPath = ctx_.workFolder + "join-list";
  {
    std::ofstream list(listPath, std::ios::binary | std::ios::trunc);
    // NUL ends each entry because it is the one byte a path cannot hold.
    for (const std::string& clip : clips) list << clip << '\0';
    // Flushing brings out a write error, such as a full disk, before the tool reads the list.
    if (!list.flush()) return fail("the list of clips cannot be written in " + ctx_.workFolder);
  }
  const std::string arguments = " -o " + Quoted(wanted) + " -l " + Quoted(listPath);

  // The clips' runs left kToolDone here; a join that ends without a result must not inherit it.
  StoreShared(ctx_.Block().resultCode, kToolFailed);
  JobRecord::Run* run = ctx_.record.BeginRun();
  if (!run) return fail(std::string("no status record can be made: ") + std::strerror(errno));
  const std::string line = " -sfm " + run->Name() + arguments;
  ctx_.progress.ShowPhase(kJoiningPhaseText);
  const bool started = ctx_.runner.LaunchTool(ctx_.moduleFolder + kJoinToolName, line);
  if (started) ctx_.runner.WaitForTool(kJoinWaitSliceMs);
  ctx_.record.EndRun(run, started);
  if (!started) return false;  // the runner has said so
  const int result = LoadShared(ctx_.Block().resultCode);
  // The code stays in the job's block, where JoinClips reads it to tell a stop from a failed join.
  if (result == kToolCancelled) return false;
  const std::string& log = ctx_.runner.LastLogPath();
  if (result != kToolDone) {
    std::string why = ctx_.runner.LastEnd().line.reason;
    if (why.empty()) why = "the join tool failed";
    if (!log.empty()) why += "\nDetails: " + log;
    return fail(why);
  }
  const std::vector<std::string>& files = ctx_.runner.LastEnd().line.files;
  // Only the reported name is used: "/x/trip_2.mkv" becomes "trip_2.mkv" in the folder of
  // `wanted`.
  joined = files.empty()
               ? wanted
               : FolderOfPath(wanted) + files.front().substr(files.front().rfind('/') + 1);
  return true;
}

}  // namespace quillet
