// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that must not hold its caller longer than a time limit, nor past a stop, though it
// may sit in a read nothing can interrupt (a stalled network share): it runs on a thread of
// its own, and a caller that stops waiting leaves it to end alone.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quillet::platform {

enum class BoundedEnd { kDone, kTimedOut, kStopped, kNotStarted };

// Runs `work` and waits for it at most `limit`, asking `stop` (on the caller's thread) between
// short waits. When the wait ends early, the flag `work` is given turns true, for it to end
// at its next chance; what `work` shares with the caller must then outlive the caller (hold
// it by shared_ptr). kNotStarted when no thread could be made.
BoundedEnd RunBounded(std::function<void(const std::atomic<bool>& quit)> work,
                      std::chrono::milliseconds limit, const std::function<bool()>& stop = {});

// The same for work that makes a value: `result` gets it when the work ended in time.
template <class Result>
BoundedEnd RunBoundedFor(std::function<Result(const std::atomic<bool>& quit)> work,
                         std::chrono::milliseconds limit, const std::function<bool()>& stop,
                         Result& result) {
  struct Made {
    std::mutex lock;
    std::optional<Result> value;
  };
  auto made = std::make_shared<Made>();
  const BoundedEnd end = RunBounded(
      [made, work = std::move(work)](const std::atomic<bool>& quit) {
        Result value = work(quit);
        const std::lock_guard<std::mutex> hold(made->lock);
        made->value = std::move(value);
      },
      limit, stop);
  if (end == BoundedEnd::kDone) {
    const std::lock_guard<std::mutex> hold(made->lock);
    result = std::move(*made->value);
  }
  return end;
}

}  // namespace quillet::platform
