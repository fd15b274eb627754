// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clip encoded by ffmpeg from a start for a length (or up to a size), its first picture
// decoded whole: the start's decoding point is looked for first, and tried again from further
// back where the decoder complains or holds pictures back.
#include <atomic>
#include <cstdint>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "decode_points.h"
#include "protocol/progress_poster.h"
#include "protocol/tool_session.h"
#include "size_run.h"
#include "source_probes.h"
#include "tool_supervision.h"
#include "vadu_options.h"

namespace quillet::tools {

// What ffmpeg's -progress output says about the run so far.
struct FfmpegProgress {
  double outSeconds = 0.0;
  double outBytes = 0.0;
};

// Cuts pieces of one input with ffmpeg, the way the plan says.
class ClipEncoder {
 public:
  ClipEncoder(const EncodePlan& plan, const std::string& video, double scriptRate,
              ToolSession& session, ProgressPoster& progress, std::ostream& log)
      : plan_(plan),
        video_(video),
        scriptRate_(scriptRate),
        unindexed_(IsUnindexedMpeg(video)),
        session_(session),
        progress_(progress),
        log_(log) {}

  // Starts the first try's look at the first picture of a clip from `start` at once, beside
  // whatever comes next (the probe of the source), so that try begins with its encode. The
  // look is the one the try would make: same command, same answer. Where a filter sets the
  // rate, the next clip's first frame (which decides where this clip ends) is looked for too.
  void LookAhead(double start, double length);

  // A clip given up before its encode (a refusal, a copy) does not wait for the look.
  ~ClipEncoder() { lookDropped_ = true; }

  // At most this share of the bar while a size run may still need another piece.
  void CapProgress(double cap) { progressCap_ = cap; }
  // The output's playing time as ffmpeg reported it when it finished the last piece; 0 when
  // it never reported an end.
  double FinishedSeconds() const { return finishedSeconds_; }

  EncodedPiece Encode(double start, double length, std::uint64_t stopAtBytes,
                      const std::string& output);

 private:
  // What one run's decoder said.
  struct DecodeCheck {
    int complaints = 0;
    std::string first;
  };

  // One ffmpeg run: input-side seek to `seek`, output-side skip of `skip`, `length` seconds
  // (0: to the end), stopping at `stopAtBytes` (0: no limit). The decoder's complaints are
  // counted into `check` when one is given.
  // `shift` moves the input's times earlier instead of skipping after the filters: the seek's
  // own trimming then drops what comes before the clip. `cutAt` (when not negative) keeps the
  // file's own times (-copyts) and cuts the pictures and the sound at that time in filters of
  // their own, ahead of the profile's.
  EncodedPiece RunFfmpeg(double seek, double skip, double length, std::uint64_t stopAtBytes,
                         const std::string& output, DecodeCheck* check, double shift = 0.0,
                         double cutAt = -1.0);

  // A re-encoded clip whose first picture is decoded whole. The seek lands on the key frame
  // before the start; where that key frame does not decode on its own (open groups, intra
  // refresh, I pictures flagged as key frames that lean on earlier ones, damaged streams) the
  // decoder complains or holds its pictures back, so the clip is made again from an earlier
  // key frame, and in the end from the very start. A clip that still does not come out clean
  // is refused, never passed on as done.
  EncodedPiece EncodeWhole(double start, double seek, double skip, double length,
                           std::uint64_t stopAtBytes, const std::string& output);

  // ffmpeg ends a clip after its length counted in whole ticks of the picture's time base,
  // rounded to the nearest: the output frame rate when it changes the rate, else the
  // source's own (a frame for AVI). A last frame in the first half of its tick would be
  // lost, so the length is taken up to the end of the tick it ends in; it counts from just
  // ahead of the first frame (kFrameEdge), so a frame right at the end stays out.
  double WholeTicks(double length, double sourceTickRate) const;

  // The encoder's priming in seconds where the container cannot say to skip it (AVI): the
  // sound then plays that much late. 0 for a copied sound and for containers that say it.
  double UnstatedPrimingSeconds(const std::string& output);

  // The rate a filter gives the output (the profile's, else a decode script's); 0 when the
  // pictures keep the source's times.
  double OutputRate() const;

  // How many output frames a clip from the source frame at `first` keeps so that none of them
  // shows the next clip's first frame, nor leaves out a frame before it. The rate filter
  // puts each source frame on the output frame its time rounds to, counted from the clip's
  // first frame, and an output frame shows the latest source frame put on or before it: the
  // next clip's first frame (found the way that clip finds it) would first be shown on the
  // output frame its time rounds to, so the clip ends just before that one. Nothing when
  // that frame is not found (the clip runs to the file's end) or no filter sets the rate.
  std::optional<double> OutputFramesBefore(double first, double end);

  // The video packets from kKeyFrameLookBack before `start` up to it.
  std::vector<SourcePacket> ProbeKeyPackets(double start, const Watch& watch);

  struct FirstFrame {
    std::optional<double> time;  // the clip's first frame, seconds from the file's start
    double tickRate = 0.0;       // ticks a second of the video's time base; 0: not known
  };

  // Decodes from `seek` as the encode will, up to the first picture at or after `start`.
  // Times stay the file's own (no shift by the seek, which a coarse time base would round),
  // counted from the file's start.
  // May run on a thread of its own (LookAhead): it touches no member but the session's
  // cancel flag, and takes the input options as a copy.
  FirstFrame FindFirstFrame(double start, double seek, DecodeCheck& check,
                            const std::vector<std::string>& inputOptions) const;

  // The next clip's first frame as its first try finds it. A complaint of the decoder leaves
  // the frame's time as it is; a late one does not (the decoder held pictures back, and the
  // next clip, decoded from further back, starts earlier), so that answers nothing.
  std::optional<double> NextFirstFrame(double end, double seek,
                                       const std::vector<std::string>& inputOptions) const;

  // Input options that change nothing for the look: its own -threads 1 comes after them.
  static bool OnlyThreadCounts(const std::vector<std::string>& inputOptions);

  // "n:   0 pts:123366667 pts_time:123.367 ..." -> 123366667.
  static std::optional<std::int64_t> ShowinfoPts(std::string_view line);

  // "... 25 fps, 25 tbr, 12800 tbn" -> 12800 ("90k tbn" -> 90000).
  static double TicksPerSecond(std::string_view line);

  struct Look {
    FirstFrame first;
    DecodeCheck check;
  };

  const EncodePlan& plan_;
  const std::string& video_;
  double scriptRate_;  // above 0: a decode script asks for this constant rate
  bool unindexed_;
  ToolSession& session_;
  ProgressPoster& progress_;
  std::ostream& log_;
  double progressCap_ = 1.0;
  double finishedSeconds_ = 0.0;
  double lookAheadStart_ = 0.0;
  std::optional<double> primingSeconds_;  // once worked out
  double nextLookEnd_ = 0.0;
  double nextFirstEnd_ = 0.0;
  // The next clip's first frame once looked for: nothing inside when there is none.
  std::optional<std::optional<double>> nextFirst_;
  std::atomic<bool> lookDropped_{false};
  // Last: a look still running is waited for before anything it reads goes.
  std::future<Look> lookAhead_;
  std::future<std::optional<double>> nextLook_;
};

}  // namespace quillet::tools
