// SPDX-License-Identifier: GPL-3.0-or-later
#include "vadu_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "clip_check.h"
#include "clip_encoder.h"
#include "copy_cut.h"
#include "copy_within_size.h"
#include "media/clip_size_floor.h"
#include "core/copy_cut_mode.h"
#include "media/media_probe.h"
#include "protocol/part_folder.h"
#include "file_facts.h"
#include "output_part_folder.h"
#include "protocol/decode_script_reader.h"
#include "protocol/progress_kind.h"
#include "protocol/progress_poster.h"
#include "size_run.h"
#include "source_fit.h"
#include "source_probes.h"
#include "tool_supervision.h"
#include "vadu_options.h"
#include "vadu_request.h"

namespace quillet::tools {
namespace {

constexpr std::chrono::milliseconds kProgressSpacing{180};

// The rate after `flag` ("-b:v", "2500k") in kilobits a second; 0 when not given.
double KilobitsAfter(const std::vector<std::string>& options, std::string_view flag) {
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] != flag) continue;
    const std::string& value = options[i + 1];
    double number = 0.0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || number <= 0.0) return 0.0;
    const std::string_view unit(end, static_cast<std::size_t>(value.data() + value.size() - end));
    if (unit == "k") return number;
    if (unit == "M") return number * 1000.0;
    return unit.empty() ? number / 1000.0 : 0.0;
  }
  return 0.0;
}

// The finished clip takes its name, or the next free one when another program took that
// meanwhile; the result line says which. Called last, once nothing reads the clip any more:
// from here on it is in the user's folder.
bool PlaceClip(OutputPartFolder& part, const std::string& clipName, const std::string& wanted,
               bool otherNameAllowed, ToolSession& session, std::ostream& log) {
  std::string placed;
  std::string error;
  if (!part.Place(clipName, clipName, otherNameAllowed, placed, error)) {
    log << "vadu: " << error << '\n';
    return false;
  }
  if (placed != wanted) log << "vadu: " << wanted << " was taken; the clip is " << placed << '\n';
  session.AddFile(placed);
  return true;
}

}  // namespace

int RunVadu(const std::vector<std::string>& args, ToolSession& session, std::ostream& log) {
  const Watch watch{&session};
  VaduRequest request;
  std::string error;
  if (!ParseRequest(args, request, error)) {
    log << "vadu: bad command line: " << error << '\n';
    return kToolFailed;
  }
  EncodePlan plan;
  if (!TranslateTemplate(request.templateWords, plan, error)) {
    log << "vadu: refused the encoder options: " << error << '\n';
    return kToolFailed;
  }
  if (request.decodeThreads > 0) {
    // Before -i: the decoder's threads, for every ffmpeg run of this clip.
    plan.inputOptions.insert(plan.inputOptions.end(),
                             {"-threads", std::to_string(request.decodeThreads)});
  }
  if (watch.Cancelled()) return kToolCancelled;

  std::string video = request.input;
  double scriptRate = 0.0;
  if (!IsReadableRegularFile(request.input, error)) {
    log << "vadu: cannot read the input " << request.input << ": " << error << '\n';
    return kToolFailed;
  }
  const DecodeScriptSource script = ReadDecodeScriptFile(request.input);
  switch (script.kind) {
    case DecodeScriptKind::kScript:
      video = script.videoPath;
      scriptRate = plan.videoCopy ? 0.0 : script.framesPerSecond;
      log << "vadu: " << request.input << " is a decode script for " << video;
      if (scriptRate > 0.0)
        log << ", read at a constant " << scriptRate << " frames per second\n";
      else
        log << "; a copied video keeps its own frame rate\n";
      break;
    case DecodeScriptKind::kDamagedScript:
      log << "vadu: " << request.input << " looks like a decode script but its first line "
          << "cannot be read\n";
      return kToolFailed;
    case DecodeScriptKind::kNotScript:
      break;
  }
  if (video != request.input && !IsReadableRegularFile(video, error)) {
    log << "vadu: cannot read the input " << video << ": " << error << '\n';
    return kToolFailed;
  }
  if (SameFile(video, request.output)) {
    log << "vadu: the output " << request.output << " is the input itself\n";
    return kToolFailed;
  }
  if (struct stat found{}; ::stat(video.c_str(), &found) == 0) {
    g_watchedSource = SourceIdentity{video, found};
  }
  // Everything is written in a private folder beside the clip's name, which the clip takes
  // only once it is whole.
  const std::string wanted = request.output;
  OutputPartFolder part;
  if (!part.Create(std::filesystem::path(wanted).parent_path().string(), error)) {
    log << "vadu: " << error << '\n';
    return kToolFailed;
  }
  const std::string clipName = std::filesystem::path(wanted).filename().string();
  request.output = part.PathOf(clipName);

  ProgressPoster progress(
      [&session](std::uint32_t kind, std::int64_t value) { session.PostProgress(kind, value); },
      kProgressSpacing);
  ClipEncoder encoder(plan, video, scriptRate, session, progress, log);
  // The first picture is looked for while the source is probed: a clip's fixed cost is
  // most of a short clip's time.
  encoder.LookAhead(request.startSeconds, request.sizeLimitMiB == 0 ? request.lengthSeconds : 0.0);

  media::MediaFacts sourceFacts;
  std::string probeError;
  const bool factsRead =
      media::ProbeMedia(video, media::kProbeBasic | media::kProbeSoundSpan, sourceFacts, probeError,
                        [&watch] { return watch.Cancelled(); });
  if (plan.needsRealVideoSource) {
    // ffmpeg's rm muxer writes every video stream as RealVideo 1.0/2.0.
    const std::string codec =
        factsRead && sourceFacts.hasVideo ? sourceFacts.videoCodec : "unknown";
    if (codec != "rv10" && codec != "rv20") {
      log << "vadu: format=rm only carries RealVideo 1.0 or 2.0 copied from the source; the "
          << "source's video is " << codec << '\n';
      return kToolFailed;
    }
  }
  // A copy of a file without pictures (sound only) has no frames to cut at: ffmpeg copies it.
  bool soundOnly = false;
  if (plan.keepAllStreams) {
    soundOnly = factsRead && !sourceFacts.hasVideo && sourceFacts.hasAudio;
  } else if (factsRead) {
    std::string notes;
    if (!FitPlanToSource(sourceFacts, plan, notes, error)) {
      log << "vadu: " << error << '\n';
      return kToolFailed;
    }
    if (!notes.empty()) log << "vadu: " << notes;
  } else {
    log << "vadu: cannot read the source's streams (" << probeError << "); ffmpeg chooses its "
        << "streams\n";
  }

  StatusBlock& block = session.Block();
  // Whatever ffmpeg left behind of a clip that did not succeed is no clip.
  const auto fail = [&](int code) {
    ::unlink(request.output.c_str());
    return code;
  };
  double duration = 0.0;
  bool reachedEnd = false;
  ClipPlan checkPlan;  // what the written clip must hold

  bool cutByCopy = false;
  if (request.sizeLimitMiB == 0 && plan.videoCopy && plan.audioCopy && !soundOnly) {
    // A copy cut by length: at key frames, or exactly with its seams encoded again.
    CopyCutRequest cut;
    cut.input = video;
    cut.output = request.output;
    cut.muxer = plan.muxer;
    cut.startSeconds = request.startSeconds;
    cut.lengthSeconds = request.lengthSeconds;
    cut.mode = request.cut == "keyframe" ? CopyCut::kKeyFrame : CopyCut::kExact;
    // A clip as long as the job's whole range is its only one: no clip starts on the key
    // frame after its end, so a key-frame copy of it ends at the range's last picture.
    cut.endAtLastPicture =
        block.rangeLength > 0.0 && std::abs(block.rangeLength - request.lengthSeconds) < 2e-6;
    CopyCutResult result = CutByCopy(
        cut, [&](double fraction) { progress.ReportClipFraction(fraction); },
        [&] { return watch.Cancelled(); });
    if (!result.ok && result.exactUnavailable && request.cut == "exact") {
      // Asked for by name: said, never replaced behind the user's back. The job offers the
      // key-frame cut.
      log << "vadu: " << kExactCutUnavailableSign << part.Shown(result.error) << '\n';
      session.SetExactCutUnavailable(part.Shown(result.error));
      return fail(kToolFailed);
    }
    if (!result.ok && result.exactUnavailable) {
      // Exact where the codec can be encoded again, else at key frames: a command line that
      // names no way of cutting still cuts a VP8 WebM, FLV or Windows Media file without loss.
      log << "vadu: " << part.Shown(result.error) << "; cutting at key frames instead\n";
      cut.mode = CopyCut::kKeyFrame;
      result = CutByCopy(
          cut, [&](double fraction) { progress.ReportClipFraction(fraction); },
          [&] { return watch.Cancelled(); });
    }
    if (result.cancelled) return fail(kToolCancelled);
    if (result.noKeyFrameInRange || result.undecodable) {
      // A copy from the key frame before the start would overlap the clip before this one,
      // or start on the same pictures that did not decode.
      log << "vadu: " << part.Shown(result.error) << '\n';
      return fail(kToolFailed);
    }
    if (result.ok) {
      cutByCopy = true;
      log << "vadu: " << (cut.mode == CopyCut::kExact ? "exact" : "key-frame") << " cut of "
          << result.frames << " frames from " << result.firstFrameSeconds << " s to "
          << result.endSeconds << " s, " << result.encodedFrames << " of them encoded again\n";
      duration = result.durationSeconds;
      checkPlan.pictures = result.frames;
      checkPlan.soundSeconds =
          SoundInClip({result.firstFrameSeconds, result.endSeconds, result.endSeconds},
                      sourceFacts.soundStartSeconds, sourceFacts.soundEndSeconds);
    } else {
      // Containers whose reading the frame-level cut does not manage: ffmpeg copies from the
      // key frame at or before the start, every stream kept.
      log << "vadu: " << part.Shown(result.error)
          << "; ffmpeg copies from the key frame before the start\n";
    }
  }
  if (cutByCopy) {
    // Written and checked above.
  } else if (request.sizeLimitMiB == 0) {
    const EncodedPiece piece =
        encoder.Encode(request.startSeconds, request.lengthSeconds, 0, request.output);
    if (piece.cancelled) return fail(kToolCancelled);
    if (!piece.ok) {
      log << "vadu: " << part.Shown(piece.error) << '\n';
      return fail(kToolFailed);
    }
    checkPlan.soundFramesOff = plan.audioCopy ? 1.0 : 2.0;
    // ffmpeg ended cleanly, wrote its trailer and said how much it wrote: that is a whole
    // clip, and a clip cut by length leaves no position that a later clip starts from, so
    // its reported time serves. Starting ffprobe as well would cost as much as a whole
    // stream copy. Without that report, read it from the file.
    duration = encoder.FinishedSeconds();
    if (!(duration > 0.0) || FileSize(request.output) == 0) {
      duration = ProbeClipDuration(request.output, log);
    }
    // The encode keeps the range's pictures and sound; the source's own end may come first.
    const double rangeEnd = request.startSeconds + request.lengthSeconds;
    const double pictureEnd = sourceFacts.pictureEndSeconds > 0.0
                                  ? std::min(rangeEnd, sourceFacts.pictureEndSeconds)
                                  : rangeEnd;
    checkPlan.soundSeconds =
        SoundInClip({request.startSeconds, pictureEnd, rangeEnd}, sourceFacts.soundStartSeconds,
                    sourceFacts.soundEndSeconds);
  } else {
    const double remaining = block.rangeLength - block.rangePosition;
    if (!std::isfinite(remaining)) {
      log << "vadu: the status record holds no usable range length\n";
      return kToolFailed;
    }
    if (remaining <= 0.0) {
      // The range is used up: nothing to cut, and no empty file for the job to find.
      log << "vadu: nothing of the marked range is left from " << request.startSeconds
          << " s; no clip written\n";
      ::unlink(request.output.c_str());
      return kToolDone;
    }
    const std::string muxer = plan.muxer.empty() ? MuxerForFileName(request.output) : plan.muxer;
    bool sized = false;
    if (plan.videoCopy && plan.audioCopy && !soundOnly) {
      // A lossless clip ends on a key frame and the next starts on it, so no picture is lost
      // or shown twice. ffmpeg's stop at a size would end it inside a group of pictures, and
      // some muxers (Matroska) hold back far more than that stop allows for.
      const double bytesPerSecond =
          sourceFacts.durationSeconds > 0.0
              ? static_cast<double>(FileSize(video)) / sourceFacts.durationSeconds
              : 0.0;
      const SizeFitOutcome fit =
          CopyWithinSize(video, request, muxer, remaining, bytesPerSecond, watch, progress, log);
      switch (fit.kind) {
        case SizeFitOutcome::kDone:
          sized = true;
          duration = fit.endSeconds - request.startSeconds;
          // The job ends once the position reaches the range's length.
          reachedEnd = fit.reachedEnd;
          checkPlan.soundSeconds =
              SoundInClip({fit.firstSeconds, fit.endSeconds, fit.endSeconds},
                          sourceFacts.soundStartSeconds, sourceFacts.soundEndSeconds);
          break;
        case SizeFitOutcome::kCancelled:
          return fail(kToolCancelled);
        case SizeFitOutcome::kFailed:
          log << "vadu: " << part.Shown(fit.error) << '\n';
          return fail(kToolFailed);
        case SizeFitOutcome::kUnreadable:
          // Containers whose reading the frame-level cut does not manage: ffmpeg stops the
          // copy at the size.
          log << "vadu: " << part.Shown(fit.error) << "; ffmpeg copies up to the size instead\n";
          break;
      }
    }
    if (!sized) {
      SizeRunRequest sizeRequest;
      sizeRequest.start = request.startSeconds;
      sizeRequest.rangeRemaining = remaining;
      sizeRequest.limitBytes = request.sizeLimitMiB * 1048576ull;
      sizeRequest.output = request.output;
      sizeRequest.muxer = muxer;
      if (!plan.videoCopy) {
        double kbps =
            KilobitsAfter(plan.videoOptions, "-b:v") + KilobitsAfter(plan.audioOptions, "-b:a");
        if (KilobitsAfter(plan.videoOptions, "-b:v") == 0.0 && sourceFacts.durationSeconds > 0.0) {
          // A constant quality states no rate: the source's own stands for it, as in the
          // job's check of the smallest size.
          kbps = static_cast<double>(FileSize(video)) * 8.0 / 1000.0 / sourceFacts.durationSeconds;
        }
        sizeRequest.heldBackBytes =
            static_cast<std::uint64_t>(kbps * 1000.0 / 8.0 * EncoderHoldSeconds(plan.videoCodec));
      }
      encoder.CapProgress(0.99);
      const SizeRunResult result = RunSizeLimited(
          sizeRequest,
          [&](double start, double length, std::uint64_t stopAtBytes, const std::string& output) {
            return encoder.Encode(start, length, stopAtBytes, output);
          },
          [&](const std::string& path) { return ProbeClipDuration(path, log); });
      if (result.resultCode == kToolCancelled || watch.Cancelled()) return fail(kToolCancelled);
      if (result.resultCode != kToolDone) {
        log << "vadu: "
            << (result.error.empty() ? "the size-limited clip failed" : part.Shown(result.error))
            << '\n';
        return fail(kToolFailed);
      }
      if (!result.note.empty()) log << "vadu: " << result.note << '\n';
      duration = result.durationSeconds;  // probed by the size run once the file was final
      checkPlan.soundAsLongAsPicture = false;
      // The job stops once the position reaches the range's length: a clip that holds the
      // rest of the range says so exactly, whatever its probed length.
      reachedEnd = result.reachedEnd;
    }
  }

  if (watch.Cancelled()) return fail(kToolCancelled);
  if (!FileExists(request.output) || !(duration > 0.0)) {
    log << "vadu: " << wanted << " did not come out as a readable clip (the input may "
        << "be damaged, or the start lies past its end)\n";
    return fail(kToolFailed);
  }
  // A clip is made only once it reads back whole; one that does not is removed.
  const ClipCheck check =
      CheckWrittenClip(request.output, checkPlan, [&] { return watch.Cancelled(); });
  if (check.cancelled) return fail(kToolCancelled);
  if (!check.ok) {
    log << "vadu: " << part.Shown(check.reason) << '\n';
    return fail(kToolFailed);
  }
  block.rangePosition = reachedEnd ? block.rangeLength : block.rangePosition + duration;
  if (!PlaceClip(part, clipName, wanted, request.otherNameAllowed, session, log)) {
    return kToolFailed;
  }
  progress.FinishClip();
  return kToolDone;
}

}  // namespace quillet::tools
