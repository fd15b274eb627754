// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bounded_call.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace quillet::platform {
namespace {

// Runs `work` on a detached thread while the caller waits for its end, a stop or the deadline.
// Both sides hold this state by shared_ptr, so a thread left behind can still use it after
// RunBounded has returned. The lock guards `done`; `quit` is atomic because the work reads it
// without the lock.
struct SharedEnd {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::atomic<bool> quit{false};
};

// How often a stop is looked for while the work runs.
constexpr std::chrono::milliseconds kStopSpacing{50};

}  // namespace

BoundedEnd RunBounded(std::function<void(const std::atomic<bool>& quit)> work,
                      std::chrono::milliseconds limit, const std::function<bool()>& stop) {
  auto shared = std::make_shared<SharedEnd>();
  try {
    std::thread([shared, work = std::move(work)] {
      work(shared->quit);
      {
        const std::lock_guard<std::mutex> hold(shared->lock);
        shared->done = true;
      }
      shared->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return BoundedEnd::kNotStarted;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> hold(shared->lock);
  while (!shared->done) {
    if (stop) {
      // `stop` runs without the lock, so a slow one does not hold up the thread's end; `done` must
      // then be read again.
      hold.unlock();
      const bool stopped = stop();
      hold.lock();
      if (stopped && !shared->done) {
        shared->quit = true;
        return BoundedEnd::kStopped;
      }
      if (shared->done) break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      shared->quit = true;
      return BoundedEnd::kTimedOut;
    }
    // Waits 50 ms at most, or just 20 when the deadline is 20 ms away.
    shared->ended.wait_for(
        hold, std::min<std::chrono::steady_clock::duration>(kStopSpacing, deadline - now));
  }
  return BoundedEnd::kDone;
}

}  // namespace quillet::platform
