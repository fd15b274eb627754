// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip_encoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "encoder_priming.h"
#include "first_picture.h"
#include "protocol/progress_kind.h"

namespace quillet::tools {
namespace {

// A clip's first picture may come this late (a frame or two of a slow rate) before the
// decoder is taken to have held pictures back.
constexpr double kLatestFirstPicture = 0.2;
// Key frames tried before decoding from the very start, and how far back they are looked for.
constexpr int kKeyFrameTries = 3;
constexpr double kKeyFrameLookBack = 20.0;

// The clip's sound from `at` on its time line (before any output-side skip): the encoder's
// priming then fills the time before, and the sound plays on its picture.
void StartSoundAt(std::vector<std::string>& outputArgs, double at) {
  const std::string trim = "atrim=start=" + Seconds(at);
  for (std::size_t i = 0; i + 1 < outputArgs.size(); ++i) {
    if (outputArgs[i] == "-af") {
      outputArgs[i + 1] = trim + "," + outputArgs[i + 1];
      return;
    }
  }
  outputArgs.insert(outputArgs.end(), {"-af", trim});
}

// Pictures and sound from `at` (the file's own time, -copyts), moved to start at 0: the clip's
// time line then begins on its first frame, whatever ffmpeg makes of an unindexed MPEG's
// times after a seek without -copyts (they come out up to a few frames off). The sound starts
// `priming` later (StartSoundAt).
void CutOnFileTimes(std::vector<std::string>& outputArgs, double at, double priming) {
  const std::string from = Seconds(at);
  const std::string video = "trim=start=" + from + ",setpts=PTS-" + from + "/TB";
  const std::string sound = "atrim=start=" + Seconds(at + priming) + ",asetpts=PTS-" + from + "/TB";
  bool videoDone = false, soundDone = false;
  for (std::size_t i = 0; i + 1 < outputArgs.size(); ++i) {
    if (outputArgs[i] == "-vf" && !videoDone) {
      outputArgs[i + 1] = video + "," + outputArgs[i + 1];
      videoDone = true;
    } else if (outputArgs[i] == "-af" && !soundDone) {
      outputArgs[i + 1] = sound + "," + outputArgs[i + 1];
      soundDone = true;
    }
  }
  if (!videoDone) outputArgs.insert(outputArgs.end(), {"-vf", video});
  if (!soundDone) outputArgs.insert(outputArgs.end(), {"-af", sound});
}

}  // namespace

void ClipEncoder::LookAhead(double start, double length) {
  if (unindexed_ || plan_.videoCopy) return;
  lookAheadStart_ = start;
  lookAhead_ = std::async(std::launch::async, [this, start, options = plan_.inputOptions] {
    Look look;
    look.first = FindFirstFrame(start, start, look.check, options);
    return look;
  });
  if (length > 0.0 && OutputRate() > 0.0) {
    const double end = start + length;
    nextLookEnd_ = end;
    nextLook_ = std::async(std::launch::async, [this, end, options = plan_.inputOptions] {
      return NextFirstFrame(end, end, options);
    });
  }
}

EncodedPiece ClipEncoder::Encode(double start, double length, std::uint64_t stopAtBytes,
                                 const std::string& output) {
  EncodedPiece piece;
  const Watch watch{&session_};
  if (watch.Cancelled()) {
    piece.cancelled = true;
    return piece;
  }
  // Input-side -ss: the demuxer jumps near the start, and for an encode ffmpeg then drops
  // the decoded pictures before it, so the cut is exact without decoding the whole
  // beginning; a copy starts at the key frame at or before it.
  double seek = start;
  double skip = 0.0;  // output-side -ss: read (and decoded, for an encode), then dropped
  if (unindexed_ && start > 0.0) {
    // Where the pictures must begin: the key frame for a copy, the start for an encode
    // (decoded from the key frame on). Reading from a second earlier and dropping up to
    // there leaves out the audio frame that the seek cut into, which a copy would carry as
    // a broken first packet.
    const double from = KeyFrameSeekPoint(video_, start, watch, log_).value_or(start);
    seek = std::max(0.0, from - 1.0);
    if (plan_.videoCopy) {
      skip = from - seek;
      if (length > 0.0) length += start - from;  // still end where asked
    } else {
      skip = start - seek;
    }
  }
  if (!plan_.videoCopy) return EncodeWhole(start, seek, skip, length, stopAtBytes, output);
  return RunFfmpeg(seek, skip, length, stopAtBytes, output, nullptr);
}

EncodedPiece ClipEncoder::RunFfmpeg(double seek, double skip, double length,
                                    std::uint64_t stopAtBytes, const std::string& output,
                                    DecodeCheck* check, double shift, double cutAt) {
  EncodedPiece piece;
  const Watch watch{&session_};
  std::vector<std::string> argv = {"ffmpeg",        "-hide_banner", "-nostdin",  "-nostats",
                                   "-loglevel",     "error",        "-progress", "pipe:1",
                                   "-stats_period", "0.2",          "-y"};
  argv.insert(argv.end(), plan_.inputOptions.begin(), plan_.inputOptions.end());
  if (cutAt >= 0.0) argv.insert(argv.end(), {"-copyts", "-start_at_zero"});
  if (seek > 0.0 || shift > 0.0) argv.insert(argv.end(), {"-ss", Seconds(seek)});
  if (shift > 0.0) argv.insert(argv.end(), {"-itsoffset", Seconds(-shift)});
  argv.insert(argv.end(), {"-i", FilePath(video_)});
  argv.insert(argv.end(), plan_.extraInputs.begin(), plan_.extraInputs.end());
  if (skip > 0.0) argv.insert(argv.end(), {"-ss", Seconds(skip)});
  if (length > 0.0) argv.insert(argv.end(), {"-t", Seconds(length)});
  if (stopAtBytes > 0) {
    argv.insert(argv.end(), {"-fs", std::to_string(stopAtBytes)});
    // Matroska keeps a whole cluster (up to 5 s) in memory before writing it, and -fs only
    // sees what is written: small clusters keep the stop near the size asked for.
    const std::string muxer = plan_.muxer.empty() ? MuxerForFileName(output) : plan_.muxer;
    if (muxer == "matroska" || muxer == "webm") {
      argv.insert(argv.end(), {"-cluster_size_limit", "65536", "-cluster_time_limit", "500"});
    }
  }
  std::vector<std::string> outputArgs = plan_.OutputArguments(scriptRate_);
  const double priming = UnstatedPrimingSeconds(output);
  if (cutAt >= 0.0) {
    CutOnFileTimes(outputArgs, cutAt, priming);
  } else if (priming > 0.0) {
    StartSoundAt(outputArgs, skip + priming);
  }
  argv.insert(argv.end(), outputArgs.begin(), outputArgs.end());
  argv.push_back(FilePath(output));

  // The command goes into the run's log, so a failed clip can be repeated by hand.
  log_ << "vadu: running";
  for (const std::string& arg : argv) {
    const bool plain = !arg.empty() && arg.find_first_of(" \t'\"\\$()*?;&|<>") == std::string::npos;
    if (plain) {
      log_ << ' ' << arg;
      continue;
    }
    std::string quoted = " '";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    log_ << quoted << '\'';
  }
  log_ << std::endl;

  FfmpegProgress now;
  finishedSeconds_ = 0.0;
  const auto onProgress = [&](std::string_view line) {
    if (line.rfind("out_time_us=", 0) == 0) {
      // Under -copyts the time ffmpeg reports is no measure of what it wrote; the pictures
      // written at the output's rate are.
      const bool byFrames = cutAt >= 0.0 && OutputRate() > 0.0;
      if (const auto us = NumberAfter(line, "out_time_us="); us && !byFrames) {
        now.outSeconds = *us / 1e6;
      }
    } else if (line.rfind("frame=", 0) == 0) {
      if (const auto frames = NumberAfter(line, "frame=");
          frames && cutAt >= 0.0 && OutputRate() > 0.0) {
        now.outSeconds = *frames / OutputRate();
      }
    } else if (line.rfind("total_size=", 0) == 0) {
      if (const auto bytes = NumberAfter(line, "total_size=")) now.outBytes = *bytes;
    } else if (line.rfind("progress=", 0) == 0) {
      double fraction = 0.0;
      if (stopAtBytes > 0) fraction = now.outBytes / static_cast<double>(stopAtBytes);
      if (length > 0.0) fraction = std::max(fraction, now.outSeconds / length);
      progress_.ReportClipFraction(std::min(fraction, progressCap_));
      // A clip of a size runs over what is left of the range until the size is reached:
      // how much of that it has covered tells the window how far the job is.
      if (stopAtBytes > 0 && length > 0.0) {
        const double covered = std::clamp(now.outSeconds / length, 0.0, 1.0);
        session_.PostProgress(kProgressRangeCovered,
                              std::llround(covered * static_cast<double>(kClipProgressFull)));
      }
      // Under -copyts ffmpeg counts that time from the first time it reported, not from 0:
      // the written clip is read instead.
      if (line == "progress=end") finishedSeconds_ = cutAt >= 0.0 ? 0.0 : now.outSeconds;
    }
  };
  ErrorLines errors(log_, "ffmpeg: ");
  const auto onError = [&](std::string_view line) {
    if (check && IsDecodeComplaint(line) && check->complaints++ == 0) check->first = line;
    errors(line);
  };
  const int usage = session_.CpuUsage();
  const int pausedPercent = usage == 1 ? 15 : usage == 2 ? 30 : 0;
  const ChildOutcome outcome =
      Supervise(argv, watch, pausedPercent, std::nullopt, onProgress, onError);
  errors.Flush();
  if (!outcome.started) {
    piece.error = "cannot run ffmpeg (is the ffmpeg package installed?): " + outcome.error;
  } else if (outcome.sourceChanged) {
    piece.error = "the source " + g_watchedSource->path + " was replaced or removed meanwhile";
  } else if (outcome.stopped) {
    piece.cancelled = true;
    piece.error = "cancelled";
  } else if (outcome.status != 0) {
    // Killed, it said nothing of its own: the file it was writing tells where.
    piece.error = "ffmpeg " + outcome.endText +
                  (outcome.status > 128 ? " while writing " + output : "") +
                  (errors.Last().empty() ? "" : ": " + errors.Last());
  } else {
    piece.ok = true;
  }
  return piece;
}

EncodedPiece ClipEncoder::EncodeWhole(double start, double seek, double skip, double length,
                                      std::uint64_t stopAtBytes, const std::string& output) {
  const Watch watch{&session_};
  std::vector<double> earlier;  // further points to decode from, latest first
  bool earlierKnown = false;
  std::optional<double> lateFirst;  // the first frame found by a try judged late
  std::string fault;
  for (int attempt = 0;; ++attempt) {
    // A look at the first picture alone is cheap next to the encode: a decoder that holds
    // its pictures back until a refresh has swept the picture starts the clip late.
    DecodeCheck check;
    const FirstFrame firstFrame = [&] {
      if (attempt == 0 && lookAhead_.valid() && lookAheadStart_ == start && seek == start) {
        Look look = lookAhead_.get();
        check = look.check;
        return look.first;
      }
      return FindFirstFrame(start, seek, check, plan_.inputOptions);
    }();
    if (watch.Cancelled()) break;
    const std::optional<double> firstOut =
        firstFrame.time ? std::optional<double>(*firstFrame.time - start) : std::nullopt;
    // A first frame well after the start is held back only when reading from earlier
    // finds an earlier one: the same frame again is simply the next there is (a slow or
    // variable rate), and from the file's start nothing can be held back.
    bool late = firstOut && *firstOut > kLatestFirstPicture && seek > 0.0;
    if (late && lateFirst && std::abs(*lateFirst - *firstFrame.time) < 1e-3) late = false;
    if (late) lateFirst = firstFrame.time;
    if (check.complaints == 0 && !late) {
      // Read from just ahead of the first frame itself rather than from the asked start:
      // a container that counts time in whole frames (AVI) would round a start between two
      // frames to the earlier one, and the clip's time line then begins on that frame, so a
      // frame rate filter puts every picture on its own slot and the sound stays on it.
      double runSeek = seek, runSkip = skip, runLength = length;
      std::optional<double> slots;  // output frames, where the rate filter makes them
      if (firstOut) {
        const double from = std::max(0.0, *firstFrame.time - kFrameEdge);
        if (skip > 0.0 || seek <= 0.0) {
          runSkip = std::max(0.0, from - seek);
        } else {
          runSeek = from;
        }
        if (runLength > 0.0) {
          runLength = std::max(kFrameEdge, start + length - from);
          // A clip stopped at a size ends where the size puts it; the next starts there.
          if (stopAtBytes == 0) slots = OutputFramesBefore(*firstFrame.time, start + length);
        }
      }
      runLength = slots ? *slots / OutputRate() : WholeTicks(runLength, firstFrame.tickRate);
      // The rate filter lays its output frames on a grid from the first picture it is
      // given; skipped after it, the clip would begin on a grid point from a picture before
      // the clip (one frame early, or the sound off its picture). The input's times move
      // instead, so the clip's first frame is where the grid begins.
      // An unindexed MPEG is cut on its own times instead (its times after a seek are
      // ffmpeg's guess), unless its sound is copied and takes no filter.
      double runShift = 0.0, cutAt = -1.0;
      if (runSkip > 0.0 && unindexed_ && !plan_.audioCopy) {
        cutAt = runSeek + runSkip;
        runSkip = 0.0;
      } else if (runSkip > 0.0 && OutputRate() > 0.0) {
        std::swap(runShift, runSkip);
      }
      EncodedPiece piece =
          RunFfmpeg(runSeek, runSkip, runLength, stopAtBytes, output, &check, runShift, cutAt);
      if (!piece.ok || check.complaints == 0) return piece;
      fault = "the decoder reported damaged pictures (" + check.first + ")";
    } else if (check.complaints > 0) {
      fault = "the decoder reported damaged pictures (" + check.first + ")";
    } else {
      fault = "the first whole picture came " + Seconds(firstOut.value_or(0.0)) + " s late";
    }
    log_ << "vadu: decoding from " << Seconds(seek) << " s: " << fault << "\n";
    if (seek <= 0.0 || watch.Cancelled()) break;
    if (!earlierKnown) {
      earlierKnown = true;
      earlier = DecodePoints(ProbeKeyPackets(start, watch), start);
    }
    // The next key frame before this try's, then (after a few) the very start.
    while (!earlier.empty() && earlier.front() >= seek - 1e-3) earlier.erase(earlier.begin());
    if (attempt + 1 >= kKeyFrameTries || earlier.empty()) earlier = {0.0};
    const double point = earlier.front();
    // Unindexed MPEG: the demuxer's seek is rough, so it reads from a second earlier.
    seek = unindexed_ && point > 0.0 ? std::max(0.0, point - 1.0) : point;
    skip = start - seek;
  }
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  EncodedPiece failed;
  failed.cancelled = watch.Cancelled();
  failed.error = failed.cancelled ? "cancelled"
                                  : "the video does not decode cleanly at " + Seconds(start) +
                                        " s even when read from its start: " + fault;
  return failed;
}

double ClipEncoder::WholeTicks(double length, double sourceTickRate) const {
  if (length <= 0.0) return length;
  const double filtered = OutputRate();
  const double rate = filtered > 0.0 ? filtered : sourceTickRate;
  if (rate <= 0.0) return length;
  return std::max(1.0, std::ceil((length - kFrameEdge) * rate - 1e-6)) / rate;
}

double ClipEncoder::UnstatedPrimingSeconds(const std::string& output) {
  if (!primingSeconds_) {
    primingSeconds_ = 0.0;
    const std::string muxer = plan_.muxer.empty() ? MuxerForFileName(output) : plan_.muxer;
    const auto& audio = plan_.audioOptions;
    const auto encoder = std::find(audio.begin(), audio.end(), "-c:a");
    if (!plan_.audioCopy && muxer == "avi" && plan_.sampleRate > 0 && encoder != audio.end() &&
        encoder + 1 != audio.end()) {
      primingSeconds_ = EncoderPrimingSamples(*(encoder + 1), plan_.sampleRate) /
                        static_cast<double>(plan_.sampleRate);
    }
  }
  return *primingSeconds_;
}

double ClipEncoder::OutputRate() const {
  if (!plan_.frameRate.empty()) {
    const std::string& text = plan_.frameRate;
    const std::size_t slash = text.find('/');
    const double num = std::atof(text.substr(0, slash).c_str());
    const double den = slash == std::string::npos ? 1.0 : std::atof(text.substr(slash + 1).c_str());
    if (num > 0.0 && den > 0.0) return num / den;
  }
  return scriptRate_;
}

std::optional<double> ClipEncoder::OutputFramesBefore(double first, double end) {
  const double rate = OutputRate();
  if (rate <= 0.0) return std::nullopt;
  if (!nextFirst_ || nextFirstEnd_ != end) {
    nextFirstEnd_ = end;
    if (nextLook_.valid() && nextLookEnd_ == end) {
      nextFirst_ = nextLook_.get();
    } else {
      double seek = end;
      if (unindexed_) {
        const Watch watch{&session_};
        seek = std::max(0.0, KeyFrameSeekPoint(video_, end, watch, log_).value_or(end) - 1.0);
      }
      nextFirst_ = NextFirstFrame(end, seek, plan_.inputOptions);
    }
  }
  if (!*nextFirst_ || **nextFirst_ <= first) return std::nullopt;
  return std::max(1.0, std::round((**nextFirst_ - first + kFrameEdge) * rate));
}

std::vector<SourcePacket> ClipEncoder::ProbeKeyPackets(double start, const Watch& watch) {
  auto read = ReadVideoPackets(video_, start - kKeyFrameLookBack, start, watch, log_);
  return read ? std::move(read->packets) : std::vector<SourcePacket>{};
}

ClipEncoder::FirstFrame ClipEncoder::FindFirstFrame(
    double start, double seek, DecodeCheck& check,
    const std::vector<std::string>& inputOptions) const {
  const Watch watch{&session_, &lookDropped_};
  if (OnlyThreadCounts(inputOptions)) {
    // The plain case without starting ffmpeg: same picture, same time (the look decodes
    // in one thread whatever the clip's decoder is given).
    const FirstPicture here =
        FindFirstPictureHere(video_, start - kFrameEdge, seek, kLatestFirstPicture,
                             [&watch] { return watch.Cancelled(); });
    if (here.answered) return {here.time, here.tickRate};
  }
  std::vector<std::string> argv = {"ffmpeg",    "-hide_banner", "-nostdin", "-nostats",
                                   "-loglevel", "info",         "-copyts",  "-start_at_zero"};
  argv.insert(argv.end(), inputOptions.begin(), inputOptions.end());
  // One decoding thread: threads in a row hold pictures back, so more would be decoded
  // for the one picture looked at.
  argv.insert(argv.end(), {"-threads", "1"});
  if (seek > 0.0) argv.insert(argv.end(), {"-ss", Seconds(seek)});
  // The sound goes along, copied: ffmpeg counts time from the first of the streams it
  // reads, and the clip's time (the player's) counts from the file's start, which is the
  // sound's when it leads the picture (camera and broadcast streams).
  // showinfo writes the time with six significant digits (123.367 for a frame at
  // 123.366667 s), which would put the clip's start past its own first frame after the
  // first 100 s; in microseconds its whole-number pts is exact enough.
  argv.insert(argv.end(),
              {"-i", FilePath(video_), "-map", "0:v:0?", "-map", "0:a?", "-c:a", "copy",
               "-frames:v", "1", "-shortest", "-vf",
               "select='gte(t," + Seconds(start - kFrameEdge) + ")',settb=AVTB,showinfo", "-f",
               "null", "-"});
  FirstFrame found;
  bool inInput = true;
  const auto onError = [&](std::string_view line) {
    if (IsDecodeComplaint(line) && check.complaints++ == 0) check.first = line;
    if (line.find("Output #0") != std::string_view::npos) inInput = false;
    if (inInput && found.tickRate == 0.0 && line.find("Video:") != std::string_view::npos) {
      found.tickRate = TicksPerSecond(line);
    }
    if (found.time || line.find("Parsed_showinfo") == std::string_view::npos) return;
    if (const auto microseconds = ShowinfoPts(line)) found.time = *microseconds / 1e6;
  };
  const ChildOutcome outcome = Supervise(
      argv, watch, 0, kProbeTimeLimit, [](std::string_view) {}, onError);
  if (!outcome.started || outcome.stopped || outcome.status != 0) found.time.reset();
  return found;
}

std::optional<double> ClipEncoder::NextFirstFrame(
    double end, double seek, const std::vector<std::string>& inputOptions) const {
  if (OnlyThreadCounts(inputOptions)) {
    // The plain case by the packets' times alone: decoding up to the frame would cost up to
    // a group of pictures before this clip's encode may start. That frame is where the
    // next clip starts, whether its first try or one from further back makes it.
    const Watch watch{&session_, &lookDropped_};
    if (const auto time = FirstPictureTimeAtOrAfter(video_, end - kFrameEdge,
                                                    [&watch] { return watch.Cancelled(); })) {
      return time;
    }
  }
  DecodeCheck ignored;
  const FirstFrame found = FindFirstFrame(end, seek, ignored, inputOptions);
  if (!found.time || *found.time - end > kLatestFirstPicture) return std::nullopt;
  return found.time;
}

bool ClipEncoder::OnlyThreadCounts(const std::vector<std::string>& inputOptions) {
  for (std::size_t i = 0; i < inputOptions.size(); i += 2) {
    if (inputOptions[i] != "-threads" || i + 1 >= inputOptions.size()) return false;
  }
  return true;
}

std::optional<std::int64_t> ClipEncoder::ShowinfoPts(std::string_view line) {
  const std::size_t at = line.find(" pts:");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view text = line.substr(at + 5);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int64_t pts = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pts);
  if (ec != std::errc() || (end != text.data() + text.size() && *end != ' ')) return std::nullopt;
  return pts;
}

double ClipEncoder::TicksPerSecond(std::string_view line) {
  const std::size_t at = line.find(" tbn");
  if (at == std::string_view::npos) return 0.0;
  std::size_t begin = line.rfind(' ', at - 1);
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  std::string_view text = line.substr(begin, at - begin);
  double scale = 1.0;
  if (!text.empty() && text.back() == 'k') {
    scale = 1000.0;
    text.remove_suffix(1);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value * scale : 0.0;
}

}  // namespace quillet::tools
