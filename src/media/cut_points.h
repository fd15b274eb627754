// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a video could be cut: scene changes, black stretches and silent stretches, found in
// one pass over the file by libav's own detectors (scdet, blackdetect, silencedetect). Only
// the streams a kind needs are decoded, the pictures at a reduced size. Every point lands on
// a frame of the video (on the sound's own time when there is no video).
#include <functional>
#include <string>
#include <vector>

namespace quillet::media {

enum class CutPointKind { kScene, kBlack, kSilence };

// "scenes", "black", "silence"; the names the command line takes.
const char* CutPointKindName(CutPointKind kind);

struct CutPointSettings {
  // scdet's score (0 to 100) from which a picture starts a new scene, and the shortest scene:
  // a change closer than that to the one before (or to the range's start) is no point.
  double sceneThreshold = 10.0;
  double minSceneSeconds = 1.0;
  // A picture is black when this share of its pixels is darker than `blackPixel` (0 to 1 of
  // the luma range); a stretch counts from `blackMinSeconds` on.
  double blackPicture = 0.98;
  double blackPixel = 0.10;
  double blackMinSeconds = 0.5;
  // Sound below `silenceDb` (dBFS) for at least `silenceMinSeconds`.
  double silenceDb = -50.0;
  double silenceMinSeconds = 0.5;
  // A black or silent stretch gives a point in its middle, or with this a point at each end
  // (so that the stretch can be left out).
  bool stretchEnds = false;
};

struct CutPoint {
  double seconds = 0.0;
  CutPointKind kind = CutPointKind::kScene;
  // The stretch a black or silent point comes from; a scene change is a stretch of nothing.
  double stretchStart = 0.0;
  double stretchEnd = 0.0;
};

struct CutPointSearch {
  std::string path;
  std::vector<CutPointKind> kinds;
  double from = 0.0;  // the range searched, in the file's seconds; `to` <= from: to the end
  double to = 0.0;
  CutPointSettings settings;
  // How far the search has got, 0 to 1; called now and then.
  std::function<void(double)> progress;
  // True to stop the search; asked between packets.
  std::function<bool()> stopRequested;
};

struct CutPointResult {
  bool ok = false;
  bool stopped = false;
  std::string error;             // why it could not search, when not ok
  std::vector<CutPoint> points;  // in time order
};

CutPointResult FindCutPoints(const CutPointSearch& search);

// "KEY=VALUE,KEY=VALUE" as the command line takes them after a kind: scene threshold
// `threshold`, `min-scene`; `picture`, `pixel`, `min-black`; `noise` (dB), `min-silence`;
// `ends` (0 or 1). False with the reason for a key it does not know or a value out of range.
bool ParseCutPointSettings(const std::string& text, CutPointSettings& settings,
                           std::string& error);

}  // namespace quillet::media
