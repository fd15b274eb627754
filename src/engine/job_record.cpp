// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/job_record.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <cstring>

namespace quillet {

std::string NextRunName(const std::string& baseName) {
  static std::atomic<unsigned> runNumber{0};
  // The random part keeps anyone from making the name ahead of us: shared-memory names
  // are seen by every user, and a process id is easy to guess.
  std::uint32_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) {
    random = static_cast<std::uint32_t>(std::random_device{}());
  }
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08x", random);
  return baseName + "-" + std::to_string(::getpid()) + "-" + std::to_string(++runNumber) + "-" +
         tag;
}

JobRecord::JobRecord(std::string baseName) : baseName_(std::move(baseName)) {}

JobRecord::Run* JobRecord::BeginRun() {
  std::lock_guard<std::mutex> lock(runsLock_);
  if (cancelHeld_) StoreShared(block_.cancelRequest, 1);
  Run& run = runs_.emplace_back();
  // A name someone else holds is passed over for a fresh one rather than failing the job.
  constexpr int kNamesTried = 8;
  bool opened = false;
  for (int attempt = 0; attempt < kNamesTried && !opened; ++attempt) {
    run.name_ = NextRunName(baseName_);
    opened = run.map_.Open(run.name_);
  }
  if (!opened) {
    runs_.pop_back();
    return nullptr;
  }
  std::memcpy(&run.Block(), &block_, sizeof block_);
  return &run;
}

void JobRecord::EndRun(Run* run, bool copyBack) {
  std::lock_guard<std::mutex> lock(runsLock_);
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
  std::lock_guard<std::mutex> lock(runsLock_);
  StoreShared(block_.cancelRequest, 1);
  for (Run& run : runs_) StoreShared(run.Block().cancelRequest, 1);
}

}  // namespace quillet
