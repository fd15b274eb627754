// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/progress_poster.h"

#include <algorithm>
#include <cmath>

#include "protocol/progress_kind.h"

namespace quillet::tools {

// Thins out a tool's progress reports before they reach the posting callback. Report compares with
// the last record posted, and ReportClipFraction turns a fraction into an encoding value before
// using the same filter. Whatever passes ends in Send, which alone updates the remembered record
// and its time.
ProgressPoster::ProgressPoster(Post post, std::chrono::milliseconds spacing,
                               std::function<Clock::time_point()> now)
    : post_(std::move(post)), spacing_(spacing), now_(std::move(now)) {}

void ProgressPoster::Report(std::uint32_t kind, std::int64_t value) {
  if (last_ && last_->kind == kind) {
    if (last_->value == value) return;
    // The dropped value is not kept for later; a report made after the spacing brings its own.
    if (spacing_.count() > 0 && now_() - lastAt_ < spacing_) return;
  }
  Send(kind, value);
}

void ProgressPoster::Finish(std::uint32_t kind, std::int64_t value) { Send(kind, value); }

void ProgressPoster::ReportClipFraction(double fraction) {
  // Rounded down, so 0.99999 gives 9999 and the bar is not full before the clip is.
  const auto value = static_cast<std::int64_t>(
      std::floor(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(kClipProgressFull)));
  if (last_ && last_->kind == kProgressEncoding && value < last_->value) return;
  // The full bar is a clip's end: always said, however soon.
  if (value == kClipProgressFull && !(last_ && last_->kind == kProgressEncoding &&
                                      last_->value == value)) {
    Send(kProgressEncoding, value);
    return;
  }
  Report(kProgressEncoding, value);
}

void ProgressPoster::FinishClip() { Finish(kProgressEncoding, kClipProgressFull); }

void ProgressPoster::Send(std::uint32_t kind, std::int64_t value) {
  post_(kind, value);
  last_ = Posted{kind, value};
  lastAt_ = now_();
}

}  // namespace quillet::tools
