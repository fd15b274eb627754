// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_verifier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "numbered_media.h"
#include "pipe_run.h"

namespace quillet::testing {
namespace {

// Pictures are read back at this size: 16 x 16 pixels per code cell.
constexpr int kReadWidth = 16 * kCodeColumns;
constexpr int kReadHeight = 16 * kCodeRows;
// The sound is resampled to this rate, so sample n lies at n / 48000 s on the clip's time line.
constexpr int kSampleRate = 48000;
// Pictures are compared at the numbered sources' own size, pixel for pixel.
constexpr int kCompareWidth = 160;
constexpr int kCompareHeight = 120;

// A relative path gets "./" in front so that ffmpeg cannot take a leading dash for an option or a
// colon for a protocol: "-a.mkv" becomes "./-a.mkv".
std::string FileArgument(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "./" + path;
}

// "pts_time:1.234" in a showinfo line.
std::optional<double> PtsTime(const std::string& line) {
  const std::size_t at = line.find("pts_time:");
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  // 9 is the length of "pts_time:". When strtod stops where it began there was no number, as with
  // a picture that has no timestamp, and the line gives no time.
  const double value = std::strtod(line.c_str() + at + 9, &end);
  if (end == line.c_str() + at + 9) return std::nullopt;
  return value;
}

bool IsDecoderComplaint(const std::string& line) {
  // The raw output's own muxer complains about the timestamps it is handed, which says
  // nothing about the clip's pictures.
  if (line.rfind("[rawvideo @", 0) == 0) return false;
  // With -loglevel level+... every line names its level; showinfo speaks at info.
  return line.rfind("[error]", 0) == 0 || line.find("] [error]") != std::string::npos ||
         line.find("concealing") != std::string::npos;
}

// Phase-matches the clip's sound near `from` (seconds in the clip) against the source's
// tones at `sourceTime`; returns how late the sound is.
std::optional<double> MeasureOffset(const std::vector<float>& samples, double from,
                                    double sourceTime) {
  constexpr double kWindow = 0.1;
  // The window is 4800 samples long and has to lie wholly inside the sound. A clip without sound,
  // or one that ends too early, gives no offset.
  const long first = std::lround(from * kSampleRate);
  const long count = std::lround(kWindow * kSampleRate);
  if (first < 0 || first + count > static_cast<long>(samples.size())) return std::nullopt;
  double energy = 0.0;
  std::vector<double> phases;
  for (double f : kToneFrequencies) {
    double in = 0.0, quad = 0.0;
    for (long n = 0; n < count; ++n) {
      // The window fades to zero at its edges, so that one tone leaks less into the measurement of
      // another.
      const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / count);  // Hann
      const double x = samples[static_cast<std::size_t>(first + n)] * w;
      // Time counts from the clip's start, not from the window's, so the phase found below belongs
      // to the shift of the whole sound and does not depend on where the window lies.
      const double t = static_cast<double>(first + n) / kSampleRate;
      in += x * std::cos(2.0 * M_PI * f * t);
      quad += x * std::sin(2.0 * M_PI * f * t);
      energy += x * x;
    }
    // For a tone sin(2πf(t + c)) the cosine sum is proportional to sin(2πfc) and the sine sum to
    // cos(2πfc), so atan2 gives 2πfc, up to whole turns.
    phases.push_back(std::atan2(in, quad));
  }
  if (energy < 1e-6) return std::nullopt;  // silence: nothing to measure
  // The sound at clip time t is the source's at t + c; c = sourceTime - from - offset.
  const double expected = sourceTime - from;
  double best = -1e9, bestOffset = 0.0;
  // One tone's phase repeats every period and fits many offsets; the tones together single out
  // one. So offsets from -0.3 to 0.3 s are tried in steps of 0.05 ms, and the one that suits all
  // phases best wins. With from equal to sourceTime and the sound 80 ms late, c is -0.08 and the
  // best offset is 0.08.
  for (double offset = -0.3; offset <= 0.3; offset += 0.00005) {
    double score = 0.0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
      score += std::cos(phases[i] - 2.0 * M_PI * kToneFrequencies[i] * (expected - offset));
    }
    if (score > best) {
      best = score;
      bestOffset = offset;
    }
  }
  // A weak match means the sound is not the source's tones there.
  if (best < 0.9 * static_cast<double>(phases.size())) return std::nullopt;
  return bestOffset;
}

// Every picture of a file in the order it plays, grey, at the size pictures are compared at.
std::vector<std::string> GreyPictures(const std::string& path) {
  // Passthrough keeps ffmpeg from dropping or doubling pictures to even out the rate, and neighbor
  // scaling blends no pixels, so a picture already at this size comes through unchanged.
  const PipeRun run = RunPiped(
      {"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-i", FileArgument(path), "-map",
       "0:v:0", "-vf",
       "scale=" + std::to_string(kCompareWidth) + ":" + std::to_string(kCompareHeight) +
           ":flags=neighbor",
       "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
  const std::size_t size = static_cast<std::size_t>(kCompareWidth) * kCompareHeight;
  std::vector<std::string> pictures;
  // Grey takes one byte per pixel, so a picture is 160 x 120 = 19200 bytes. An incomplete picture
  // at the end is dropped.
  for (std::size_t at = 0; at + size <= run.out.size(); at += size)
    pictures.push_back(run.out.substr(at, size));
  return pictures;
}

int CodeOf(const std::string& picture) {
  return ReadFrameCode(reinterpret_cast<const std::uint8_t*>(picture.data()), kCompareWidth,
                       kCompareHeight);
}

}  // namespace

std::string ClipReport::Summary() const {
  if (!readable) return "unreadable: " + error;
  char text[256];
  std::snprintf(text, sizeof text,
                "frames %d..%d (%zu), missing %d, repeated %d, foreign %d, out of order %d, "
                "decode errors %d",
                firstFrame, lastFrame, frames.size(), missing, repeated, foreign, outOfOrder,
                decodeErrors);
  std::string summary = text;
  if (audioOffset) {
    std::snprintf(text, sizeof text, ", audio %+.1f ms", *audioOffset * 1000.0);
    summary += text;
  } else {
    summary += ", no audio measured";
  }
  return summary;
}

// Runs ffmpeg twice, first for the pictures and then for the sound. In the first run the pixels
// arrive on standard output and the showinfo lines on standard error; the i-th picture belongs to
// the i-th time. If that run fails, the report comes back unreadable with only its error set.
ClipReport VerifyClip(const std::string& clip, const std::vector<double>& sourceFrameTimes) {
  ClipReport report;
  // The log level has to stay at info, where showinfo speaks, and has to carry the level prefix
  // that IsDecoderComplaint looks for.
  const PipeRun video = RunPiped(
      {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "level+info", "-i", FileArgument(clip),
       "-map", "0:v:0", "-vf",
       "scale=" + std::to_string(kReadWidth) + ":" + std::to_string(kReadHeight) +
           ":flags=area,format=gray,showinfo",
       "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1",
       // The sound, copied and thrown away, keeps the time line the file's own (ffmpeg counts
       // from the first stream it reads): pictures are timed as a player shows them.
       "-map", "0:a?", "-c:a", "copy", "-f", "null", "-"});
  if (video.exitStatus != 0) {
    report.error = "ffmpeg could not decode the video: " + video.err.substr(0, 2000);
    return report;
  }
  std::vector<double> times;
  std::size_t lineStart = 0;
  while (lineStart < video.err.size()) {
    std::size_t lineEnd = video.err.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = video.err.size();
    const std::string line = video.err.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (line.find("Parsed_showinfo") != std::string::npos) {
      // showinfo also writes lines about its configuration; those hold no time and are passed
      // over, which keeps times and pictures in step.
      if (const auto t = PtsTime(line)) times.push_back(*t);
    } else if (IsDecoderComplaint(line)) {
      ++report.decodeErrors;
      // The count goes on after the log has reached its limit.
      if (report.decoderLog.size() < 4000) report.decoderLog += line + "\n";
    }
  }
  const std::size_t pictureSize = static_cast<std::size_t>(kReadWidth) * kReadHeight;
  const std::size_t pictures = video.out.size() / pictureSize;
  std::set<int> seen;
  int previous = -1;
  for (std::size_t i = 0; i < pictures; ++i) {
    DecodedFrame frame;
    frame.index = ReadFrameCode(
        reinterpret_cast<const std::uint8_t*>(video.out.data() + i * pictureSize), kReadWidth,
        kReadHeight);
    frame.time = i < times.size() ? times[i] : 0.0;
    report.frames.push_back(frame);
    // A foreign picture leaves the numbering alone. The frame it replaced then shows up as missing
    // too, if it lies between the first and last frames found.
    if (frame.index < 0) {
      ++report.foreign;
      continue;
    }
    // A number seen before counts as repeated and not also as out of order. The order 0 1 2 1 4 3
    // gives one repeated (the second 1), one out of order (the 3) and none missing.
    if (!seen.insert(frame.index).second) {
      ++report.repeated;
    } else if (frame.index < previous) {
      ++report.outOfOrder;
    }
    // Holds the highest number so far, so a late frame does not lower the mark for those after it.
    previous = std::max(previous, frame.index);
  }
  if (!seen.empty()) {
    report.firstFrame = *seen.begin();
    report.lastFrame = *seen.rbegin();
    // The set is sorted and holds each number once. Frames 12 to 61 with 48 different numbers give
    // 61 - 12 + 1 - 48 = 2 missing.
    report.missing = report.lastFrame - report.firstFrame + 1 - static_cast<int>(seen.size());
  }
  report.readable = true;

  // The sound, on the same time line (the picture copied along keeps it the file's): padded
  // with silence (or cut) to start at time 0.
  const PipeRun audio = RunPiped({"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-i",
                                  FileArgument(clip), "-map", "0:a:0?", "-af",
                                  "aresample=async=1:first_pts=0", "-ac", "1", "-ar",
                                  std::to_string(kSampleRate), "-f", "f32le", "pipe:1", "-map",
                                  "0:v?", "-c:v", "copy", "-f", "null", "-"});
  // Without sound this stays empty, and the measurement below then yields no offset.
  std::vector<float> samples(audio.out.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), audio.out.data(), samples.size() * sizeof(float));
  // Measure a little after the first good picture (a codec's first block can be soft).
  for (const DecodedFrame& frame : report.frames) {
    // With no source times given, every frame is skipped here and the offset stays empty.
    if (frame.index < 0 || static_cast<std::size_t>(frame.index) >= sourceFrameTimes.size())
      continue;
    const double at = frame.time + 0.05;
    report.audioOffset =
        MeasureOffset(samples, at, sourceFrameTimes[static_cast<std::size_t>(frame.index)] + 0.05);
    // Only the first usable frame is measured, even when it yields no offset.
    break;
  }
  return report;
}

std::vector<double> ReadFrameTimes(const std::string& source) {
  const ClipReport report = VerifyClip(source);
  std::vector<double> times;
  for (const DecodedFrame& frame : report.frames) {
    if (frame.index < 0) continue;
    // The list is indexed by frame number and grows to the highest one found. Numbers that were
    // never decoded keep -1: frames 0 and 2 alone leave times[1] at -1.
    if (times.size() <= static_cast<std::size_t>(frame.index)) {
      times.resize(static_cast<std::size_t>(frame.index) + 1, -1.0);
    }
    times[static_cast<std::size_t>(frame.index)] = frame.time;
  }
  return times;
}

std::string CheckTiling(const std::vector<ClipReport>& clips, int first, int last) {
  std::string faults;
  auto fault = [&](std::size_t clip, const std::string& text) {
    faults += "clip " + std::to_string(clip) + ": " + text + "\n";
  };
  // The frame the next clip has to start with, carried from clip to clip.
  int expected = first;
  for (std::size_t k = 0; k < clips.size(); ++k) {
    const ClipReport& clip = clips[k];
    if (!clip.readable) {
      fault(k, clip.Summary());
      // An unreadable clip does not move the expected frame, so the next clip is normally reported
      // as a gap as well.
      continue;
    }
    if (clip.foreign || clip.repeated || clip.missing || clip.outOfOrder || clip.decodeErrors)
      fault(k, clip.Summary());
    if (clip.firstFrame < 0) {
      fault(k, "holds no frame of the source");
      continue;
    }
    if (clip.firstFrame != expected) {
      fault(k, "starts with frame " + std::to_string(clip.firstFrame) + ", expected " +
                   std::to_string(expected) +
                   (clip.firstFrame < expected ? " (overlap)" : " (gap)"));
    }
    // Continues from where this clip really ended, so one gap or overlap is not reported again for
    // every later clip.
    expected = clip.lastFrame + 1;
  }
  if (expected != last + 1) {
    faults += "the clips end with frame " + std::to_string(expected - 1) + ", expected " +
              std::to_string(last) + "\n";
  }
  return faults;
}

std::vector<double> PsnrAgainstSource(const std::string& clip, const std::string& source) {
  std::map<int, std::string> byNumber;
  for (std::string& picture : GreyPictures(source)) {
    const int index = CodeOf(picture);
    // The first picture with a given number is kept as the reference; later ones with that number
    // are ignored.
    if (index >= 0) byNumber.emplace(index, std::move(picture));
  }
  std::vector<double> psnr;
  for (const std::string& picture : GreyPictures(clip)) {
    // Numbers below 0 never enter the map, so a picture without a readable code is not found and
    // gets -1.
    const auto original = byNumber.find(CodeOf(picture));
    if (original == byNumber.end()) {
      psnr.push_back(-1.0);
      continue;
    }
    double squares = 0.0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
      // The bytes are made unsigned first, since a plain char may be signed and brightness 200
      // would then count as -56.
      const double d = static_cast<double>(static_cast<std::uint8_t>(picture[i])) -
                       static_cast<std::uint8_t>(original->second[i]);
      squares += d * d;
    }
    const double mean = squares / static_cast<double>(picture.size());
    // Identical pictures would divide by zero, so they get infinity directly. A mean squared
    // difference of 1 gives about 48.1 dB, and one of 100 about 28.1 dB.
    psnr.push_back(mean == 0.0 ? std::numeric_limits<double>::infinity()
                               : 10.0 * std::log10(255.0 * 255.0 / mean));
  }
  return psnr;
}

double LargestPickError(const ClipReport& clip, const std::vector<double>& sourceFrameTimes) {
  double largest = 0.0;
  const DecodedFrame* origin = nullptr;
  for (const DecodedFrame& frame : clip.frames) {
    if (frame.index < 0 || static_cast<std::size_t>(frame.index) >= sourceFrameTimes.size())
      continue;
    // The first frame with a known source time is the zero point for both time lines, so a
    // constant shift between clip and source is no error. If source frames are 0.04 s apart and
    // the next output frame, 0.033 s later, shows the next source frame, the error is about 0.007
    // s.
    if (!origin) origin = &frame;
    const double shown = sourceFrameTimes[static_cast<std::size_t>(frame.index)] -
                         sourceFrameTimes[static_cast<std::size_t>(origin->index)];
    largest = std::max(largest, std::abs(shown - (frame.time - origin->time)));
  }
  return largest;
}

}  // namespace quillet::testing
