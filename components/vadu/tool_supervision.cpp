// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_supervision.h"

#include <signal.h>

#include <algorithm>
#include <cstring>

#include "child_process.h"

namespace quillet::tools {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPollSliceMs = 50;         // a cancel request is seen within this
constexpr int kDutyPeriodMs = 100;       // the CPU share stops ffmpeg once per period

}  // namespace

std::optional<SourceIdentity> g_watchedSource;

// Runs `argv` to its end. A cancel request (or the time limit) ends it with SIGTERM, then
// SIGKILL after a short grace. A CPU share below 100% stops it for `pausedPercent` of every
// 100 ms with SIGSTOP/SIGCONT, which slows every thread of it alike.
ChildOutcome Supervise(const std::vector<std::string>& argv, const Watch& watch, int pausedPercent,
                       std::optional<milliseconds> timeLimit, const LineFunction& onStdout,
                       const LineFunction& onStderr) {
  ChildOutcome outcome;
  ChildProcess child;
  if (!child.Start(argv, {}, outcome.error, timeLimit.value_or(milliseconds(0)))) return outcome;
  outcome.started = true;

  const auto begun = Clock::now();
  const milliseconds pausedFor(kDutyPeriodMs * pausedPercent / 100);
  const milliseconds runningFor = milliseconds(kDutyPeriodMs) - pausedFor;
  bool paused = false;
  bool cancelled = false;
  auto phaseEnd = begun + runningFor;
  auto sourceLookedAt = begun;
  const auto onLine = [&](ChildProcess::Stream stream, std::string_view line) {
    (stream == ChildProcess::kStdout ? onStdout : onStderr)(line);
  };
  for (;;) {
    const auto now = Clock::now();
    int timeout = kPollSliceMs;
    // The time limit's cancel is the spawner's; it wakes a paused helper as well.
    if (child.TimedOut()) cancelled = true;
    if (!cancelled) {
      bool sourceChanged = false;
      if (g_watchedSource && now - sourceLookedAt >= milliseconds(kDutyPeriodMs)) {
        sourceLookedAt = now;
        sourceChanged = g_watchedSource->Changed();
        outcome.sourceChanged = sourceChanged;
      }
      if (watch.Cancelled() || sourceChanged) {
        child.Cancel();
        cancelled = true;
      } else if (pausedFor.count() > 0) {
        if (now >= phaseEnd) {
          paused = !paused;
          child.Signal(paused ? SIGSTOP : SIGCONT);
          phaseEnd = now + (paused ? pausedFor : runningFor);
        }
        const auto left = std::chrono::duration_cast<milliseconds>(phaseEnd - now).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 1, kPollSliceMs));
      }
    }
    if (!child.Poll(timeout, onLine)) break;
  }
  outcome.stopped = cancelled || child.TimedOut();
  outcome.status = child.Wait();
  outcome.endText = child.EndText();
  return outcome;
}

std::string_view DiskFullText() {
  static const std::string text = std::strerror(ENOSPC);
  return text;
}

// ffprobe's standard output lines, or nothing when it could not run or failed.
std::optional<std::vector<std::string>> RunProbe(const std::vector<std::string>& args,
                                                 const Watch& watch, std::ostream& log) {
  std::vector<std::string> argv = {"ffprobe", "-hide_banner", "-v", "error"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> lines;
  ErrorLines errors(log, "ffprobe: ");
  const ChildOutcome outcome = Supervise(
      argv, watch, 0, kProbeTimeLimit, [&](std::string_view line) { lines.emplace_back(line); },
      std::ref(errors));
  errors.Flush();
  if (!outcome.started) {
    log << "vadu: cannot run ffprobe (is the ffmpeg package installed?): " << outcome.error << '\n';
    return std::nullopt;
  }
  if (outcome.stopped || outcome.status != 0) return std::nullopt;
  return lines;
}

}  // namespace quillet::tools
