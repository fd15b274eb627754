/*
 * Keeps a job's status block in memory and lends each tool run a shared copy of it. BeginRun
 * copies the block out, EndRun copies it back and drops the run, and RequestCancel writes to the
 * job's block and all open runs.
 */
#include "engine/job_record.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace quillet {

std::string NextRunName(const std::string& baseName) {
  static std::atomic<unsigned> runNumber{0};
  return baseName + "-" + std::to_string(::getpid()) + "-" + std::to_string(++runNumber);
}

JobRecord::JobRecord(std::string baseName) : baseName_(std::move(baseName)) {}

JobRecord::Run* JobRecord::BeginRun() {
  // List elements never move, so the returned pointer stays valid while other runs begin and end.
  Run& run = runs_.emplace_back();
  run.name_ = NextRunName(baseName_);
  if (!run.map_.Open(run.name_)) {
    runs_.pop_back();
    return nullptr;
  }
  // This also hands on a cancel request made before the run began.
  std::memcpy(&run.Block(), &block_, sizeof block_);
  return &run;
}

void JobRecord::EndRun(Run* run, bool copyBack) {
  for (auto it = runs_.begin(); it != runs_.end(); ++it) {
    if (&*it != run) continue;
    if (copyBack) {
      // A Stop during the run stays set in the job's copy whatever the tool did with it.
      const bool cancelled = CancelRequested();
      std::memcpy(&block_, &run->Block(), sizeof block_);
      if (cancelled) StoreShared(block_.cancelRequest, 1);
    }
    runs_.erase(it);  // unmaps and unlinks
    return;
  }
}

void JobRecord::RequestCancel() {
  StoreShared(block_.cancelRequest, 1);
  for (Run& run : runs_) StoreShared(run.Block().cancelRequest, 1);
}

}  // namespace quillet
