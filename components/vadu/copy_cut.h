// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cutting one clip out of a video without re-encoding it as a whole.
//
// Key-frame cut: the clip runs from the first clean key frame at or after its start to the
// first clean key frame at or after its end, so clips cut at the same times tile the video
// with no frame twice and none lost, and every clip begins with a picture that decodes on its
// own. A key frame is clean when no picture shown before it follows it in decoding order
// (the leading pictures of an open group); only clean key frames can start a clip.
//
// Exact cut: the clip holds exactly the frames shown from its start to its end. The pictures
// before the first key frame of the clip (and after the last one, when the end is not at a
// key frame) are decoded and encoded again in the source's codec, profile, level and picture
// format; everything between is copied; parameter sets travel in the stream before each
// piece, so the joined stream decodes from its first picture.
//
// Audio is copied packet by packet over the clip's time, each packet going to the clip that
// holds its middle, so the sound stays within half an audio frame of the picture at both ends
// and no packet lands in two clips.
#include <cstdint>
#include <functional>
#include <string>

namespace quillet::tools {

enum class CopyCut { kKeyFrame, kExact };

// "keyframe" or "exact"; false for any other word.
bool ParseCopyCut(const std::string& word, CopyCut& mode);

struct CopyCutRequest {
  std::string input;
  std::string output;
  std::string muxer;            // libavformat's name; empty: chosen by the output's name
  double startSeconds = 0.0;    // from the input's first timestamp, as the player shows it
  double lengthSeconds = 0.0;   // above 0
  CopyCut mode = CopyCut::kExact;
  // Key-frame cut only: end at the last clean key frame at or before the end instead of the
  // first at or after it, so the clip is no longer than asked (clips of a given size).
  bool endNoLaterThanAsked = false;
  // Key-frame cut only: no clip follows this one (it spans the job's whole range), so it ends
  // at the range's last picture instead of running on to the next key frame. The pictures
  // after the end that those before it lean on (the anchors of B-frames) are carried: hidden
  // where the container can hide them (MP4 and MOV, by their edit list), shown elsewhere.
  bool endAtLastPicture = false;
};

struct CopyCutResult {
  bool ok = false;
  bool cancelled = false;
  // Exact cut cannot be done for this source (codec, interlacing, timestamps): the caller
  // may offer the key-frame cut. Nothing was written.
  bool exactUnavailable = false;
  // The clip's range holds no clean key frame to start a key-frame cut on: any copy of it
  // would repeat frames of the clip before it. Nothing was written.
  bool noKeyFrameInRange = false;
  // The clip was cut but does not decode cleanly: no other way of copying from the same key
  // frames would do better. Nothing was kept.
  bool undecodable = false;
  std::string error;
  std::int64_t frames = 0;          // video frames in the clip
  std::int64_t encodedFrames = 0;   // of those, encoded again at the seams
  std::int64_t encodedAtStart = 0;  // of those, the ones before the copied pictures
  double firstFrameSeconds = 0.0;   // where the clip really starts in the source
  double endSeconds = 0.0;          // the source time just after its last frame
  double durationSeconds = 0.0;     // endSeconds - firstFrameSeconds
};

using CutProgress = std::function<void(double fraction)>;
using CutCancelled = std::function<bool()>;

// Writes the clip to request.output. On failure nothing is left at the output path.
CopyCutResult CutByCopy(const CopyCutRequest& request, const CutProgress& progress,
                        const CutCancelled& cancelled);

}  // namespace quillet::tools
