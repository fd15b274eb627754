// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tool's progress reports on their way to the window, whose message queue is small while the
// tools and their helpers report far more often than the bar can change.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace quillet::tools {

class ProgressPoster {
 public:
  using Clock = std::chrono::steady_clock;
  using Post = std::function<void(std::uint32_t kind, std::int64_t value)>;

  // Reports of one kind come at least `spacing` apart; a new kind always goes through.
  explicit ProgressPoster(Post post, std::chrono::milliseconds spacing = {},
                          std::function<Clock::time_point()> now = Clock::now);

  // Dropped when equal to the last report posted, or too soon after it.
  void Report(std::uint32_t kind, std::int64_t value);
  // Posted whatever came before: the last word on a step (a clip's end).
  void Finish(std::uint32_t kind, std::int64_t value);
  // A clip's share done, 0..1, as an encoding report in hundredths of a percent. It never
  // goes back: a tool that starts a piece again must not pull the bar back.
  void ReportClipFraction(double fraction);
  void FinishClip();

 private:
  struct Posted {
    std::uint32_t kind;
    std::int64_t value;
  };
  void Send(std::uint32_t kind, std::int64_t value);

  Post post_;
  std::chrono::milliseconds spacing_;
  std::function<Clock::time_point()> now_;
  std::optional<Posted> last_;
  Clock::time_point lastAt_{};
};

}  // namespace quillet::tools
