// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status records of one job. The job keeps its own copy of the record in memory; every
// tool run gets a shared record of its own under a name no other run uses (the program's
// name, this process, a run number and a random part), filled from that copy and read back when the run
// ends. So a second program of the same name, or a second run at the same time, can never
// take or unlink the record a tool is working with.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/shared_map.h"
#include "protocol/status_block.h"

namespace quillet {

class JobRecord {
 public:
  // `baseName` is the program's shared-memory name; run names begin with it.
  explicit JobRecord(std::string baseName);
  JobRecord(const JobRecord&) = delete;
  JobRecord& operator=(const JobRecord&) = delete;

  // The job's own copy: prepared at the job's start, carried from run to run.
  StatusBlock& Block() { return block_; }
  const StatusBlock& Block() const { return block_; }
  const std::string& BaseName() const { return baseName_; }

  class Run {
   public:
    const std::string& Name() const { return name_; }
    StatusBlock& Block() { return *map_.Block(); }

   private:
    friend class JobRecord;
    std::string name_;
    SharedMap map_;
  };

  // A fresh record for one tool run, holding the job's copy. Null when it cannot be made.
  Run* BeginRun();
  // The run has ended: what the tool left comes back into the job's copy (unless
  // `copyBack` is false) and the run's record is removed.
  void EndRun(Run* run, bool copyBack = true);
  // Stop: every running tool and every later run sees the cancel request. Safe from another
  // thread than the one that runs the job.
  void RequestCancel();
  // A stop that outlasts the job's own reset at its start: while held, every run begins
  // cancelled. For a stop that may come before the job's tools do (the program is leaving).
  void HoldCancel(bool held) { cancelHeld_ = held; }
  bool CancelRequested() const { return LoadShared(block_.cancelRequest) == 1; }

 private:
  std::string baseName_;
  StatusBlock block_{};
  std::list<Run> runs_;
  std::mutex runsLock_;  // the runs, against a stop from another thread
  std::atomic<bool> cancelHeld_{false};
};

// "base-pid-n-rrrrrrrr": the name of a run's record; n counts the runs of this process, r is
// random.
std::string NextRunName(const std::string& baseName);

}  // namespace quillet
