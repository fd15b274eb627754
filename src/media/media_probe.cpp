// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/media_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "media/probe_fields.h"
#include "media/source_reading.h"
#include "platform/bounded_call.h"
#include "platform/captured_run.h"

namespace quillet::media {
namespace {

// Gathers the facts of a media file, through libav in this process or from what ffprobe prints. A
// regular file is read by ReadSourceHere under a time limit; other paths, and files that reading
// could not manage, go to ProbeWithFfprobe. There a first run yields the basic facts, and up to
// two further runs list key frames and frame times, counted from the start time the first run
// found. Nothing is kept between calls: results travel in the caller's `facts` and `error`.
constexpr std::chrono::milliseconds kFactsTimeLimit{60000};
constexpr std::chrono::milliseconds kListTimeLimit{600000};
constexpr std::size_t kMaxOutputBytes = 256u * 1024u * 1024u;

// Why a run ended before ffprobe was done; empty when it was not cut short.
std::string CutShort(const platform::CapturedRun& run, std::chrono::milliseconds limit) {
  // Tested before the time limit, so a run marked as both is reported as stopped.
  if (run.stopped) return "stopped before ffprobe had read the file";
  if (run.timedOut) {
    return "ffprobe did not finish reading the file within " +
           std::to_string(limit.count() / 1000) + " s";
  }
  return {};
}

// What the bounded reading hands back as one value. Its facts reach the caller only when `end` is
// kRead, so a half-done reading never mixes into the caller's facts.
struct Reading {
  ReadingEnd end = ReadingEnd::kCannotOpen;
  MediaFacts facts;
  std::string error;
};

}  // namespace

// stat follows symbolic links, so a link to a regular file counts as one. A missing file gives
// false and is left to ffprobe to report.
bool ReadableInProcess(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Compares every step with the median step, which a few long gaps hardly move, unlike an average.
// Expects ascending times, as ParseTimeList returns them.
bool HasUnevenSteps(const std::vector<double>& times) {
  if (times.size() < 3) return false;
  std::vector<double> steps;
  for (std::size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
  std::vector<double> sorted = steps;
  // Places just the middle element, without a full sort; `steps` stays in order because the copy
  // is rearranged. With an even count this is the upper of the two middle steps.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  // Millisecond time bases round a 30 fps step to 33 or 34 ms: that is not a change of rate.
  std::size_t uneven = 0;
  for (const double step : steps) uneven += std::fabs(step - median) > median * 0.3 ? 1 : 0;
  // One odd step, or one in a hundred, is tolerated: 300 steps may hold 3 uneven ones, and the
  // fourth makes the answer true. At a median of 33 ms, a step is uneven when it is more than 9.9
  // ms off.
  return uneven > std::max<std::size_t>(1, steps.size() / 100);
}

// A leading "./" keeps "-a.mp4" from being taken as an option and "x:a.mp4" as a protocol. An
// absolute path starts with a slash and can be neither; an empty one is returned as it is.
std::string SafeMediaPath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return "./" + path;
}

// Replaces `facts` as a whole, listings included, so it has to run before the time lists are
// filled. Text that does not parse leaves `facts` untouched.
bool ParseProbeFlat(const std::string& flatText, MediaFacts& facts) {
  FileFields fields;
  if (!ParseFlatFields(flatText, fields)) return false;
  facts = FactsFromFields(fields);
  return true;
}

// Takes one time per line, the text before the first comma, and shifts it by `startTime`:
// "12.5,K__" with a start of 2 becomes 10.5. Lines without a finite number are skipped.
std::vector<double> ParseTimeList(const std::string& csvText, bool keyFramesOnly, double startTime) {
  std::vector<double> times;
  std::size_t start = 0;
  while (start < csvText.size()) {
    std::size_t end = csvText.find('\n', start);
    if (end == std::string::npos) end = csvText.size();
    std::string line = csvText.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto comma = line.find(',');
    const std::string time = line.substr(0, comma);
    if (keyFramesOnly) {
      // The search for K begins after the comma, and a line without flags cannot count as a key
      // frame.
      if (comma == std::string::npos || line.find('K', comma + 1) == std::string::npos) continue;
    }
    char* stop = nullptr;
    const double value = std::strtod(time.c_str(), &stop);
    if (stop == time.c_str() || !std::isfinite(value)) continue;  // "N/A" or nothing
    times.push_back(value - startTime);
  }
  // Packets come in decoding order, where B-frames put later pictures first, so the times need
  // sorting; unique then finds equal ones side by side.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

bool ProbeWithFfprobe(const std::string& path, unsigned detail, MediaFacts& facts,
                      std::string& error, const std::function<bool()>& stop) {
  const std::string input = SafeMediaPath(path);
  const platform::RunLimits factsLimits{kFactsTimeLimit, stop};
  const platform::RunLimits listLimits{kListTimeLimit, stop};
  const platform::CapturedRun basic = platform::RunCaptured(
      {"ffprobe", "-v", "error", "-hide_banner", "-show_entries",
       "format=format_name,start_time,duration:"
       "stream=index,codec_type,codec_name,profile,pix_fmt,width,height,sample_aspect_ratio,"
       "r_frame_rate,avg_frame_rate,field_order,channels,sample_rate,duration:"
       "stream_disposition=default,attached_pic:stream_tags=rotate:"
       "stream_side_data=rotation:chapter=id",
       "-of", "flat", "-i", input},
      kMaxOutputBytes, factsLimits);
  if (!basic.started) {
    error = "cannot run ffprobe (is the ffmpeg package installed?): " + basic.startError;
    return false;
  }
  // Asked before the exit status, so that a stop or a timeout is named as the cause rather than a
  // general read failure.
  if (const std::string cut = CutShort(basic, kFactsTimeLimit); !cut.empty()) {
    error = cut;
    return false;
  }
  if (basic.exitStatus != 0 || !ParseProbeFlat(basic.out, facts)) {
    std::string reason = basic.err;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    error = reason.empty() ? "ffprobe cannot read the file" : reason;
    return false;
  }
  // Without video there is nothing to list, so a request for frame times still succeeds, with
  // empty lists.
  if (!facts.hasVideo) return true;
  // The video's packets or frames, one line each: "time,flags" or "time".
  const auto list = [&](const char* entries, const char* what, bool keyFramesOnly,
                        std::vector<double>& times) {
    const platform::CapturedRun run = platform::RunCaptured(
        {"ffprobe", "-v", "error", "-hide_banner", "-select_streams", "v:0", "-show_entries",
         entries, "-of", "csv=p=0", "-i", input},
        kMaxOutputBytes, listLimits);
    if (run.exitStatus != 0) {
      error = std::string("ffprobe cannot list the ") + what;
      if (const std::string cut = CutShort(run, kListTimeLimit); !cut.empty()) error = cut;
      return false;
    }
    // Relies on the first run having set facts.startTime.
    times = ParseTimeList(run.out, keyFramesOnly, facts.startTime);
    return true;
  };
  if ((detail & kProbeKeyFrames) &&
      !list("packet=pts_time,flags", "key frames", true, facts.keyFrameTimes)) {
    return false;
  }
  if (detail & kProbeFrameTimes) {
    if (!list("frame=best_effort_timestamp_time", "frames", false, facts.frameTimes)) return false;
    // The measured steps can add the mark but never take away one that the stated rates gave.
    facts.variableFrameRate = facts.variableFrameRate || HasUnevenSteps(facts.frameTimes);
  }
  return true;
}


bool ProbeMedia(const std::string& path, unsigned detail, MediaFacts& facts, std::string& error,
                const std::function<bool()>& stop) {
  if (!ReadableInProcess(path)) return ProbeWithFfprobe(path, detail, facts, error, stop);
  // Only the two listings earn the longer limit; kProbeSoundSpan alone keeps the one for facts.
  const std::chrono::milliseconds limit =
      (detail & (kProbeKeyFrames | kProbeFrameTimes)) ? kListTimeLimit : kFactsTimeLimit;
  Reading reading;
  // The closure copies its inputs and fills a Reading of its own, so it touches none of the
  // caller's variables while it runs.
  const platform::BoundedEnd end = platform::RunBoundedFor<Reading>(
      [path, detail](const std::atomic<bool>& quit) {
        Reading read;
        read.end = ReadSourceHere(path, detail, read.facts, read.error, quit);
        return read;
      },
      limit, stop, reading);
  switch (end) {
    case platform::BoundedEnd::kStopped:
      error = "stopped before the file had been read";
      return false;
    case platform::BoundedEnd::kTimedOut:
      error = "the file could not be read within " + std::to_string(limit.count() / 1000) + " s";
      return false;
    // Unlike a stop or a timeout, which end the probe, this says nothing about the file, so
    // ffprobe gets its turn.
    case platform::BoundedEnd::kNotStarted:
      return ProbeWithFfprobe(path, detail, facts, error, stop);
    case platform::BoundedEnd::kDone:
      break;
  }
  if (reading.end == ReadingEnd::kRead) {
    facts = std::move(reading.facts);
    return true;
  }
  // What this library cannot open here, ffprobe may (another build, other formats).
  if (ProbeWithFfprobe(path, detail, facts, error, stop)) return true;
  // With both readers failing, libav's reason replaces ffprobe's, unless it is empty.
  if (!reading.error.empty()) error = reading.error;
  return false;
}

}  // namespace quillet::media
