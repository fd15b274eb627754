// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One split as a value: everything the engine needs to cut a source into clips, built once by
// the window or the command line and never changed while the job runs.
#include <memory>
#include <string>
#include <vector>

#include "core/output_profile.h"
#include "core/profile_choice.h"
#include "engine/clip_planner.h"
#include "core/copy_cut_mode.h"

namespace quillet {

// What is known about the source video. The window takes it from the player, the command
// line from probing the file.
struct SourceFacts {
  double durationSeconds = 0.0;
  int videoWidth = 0;
  int videoHeight = 0;
  double frameRate = 0.0;
  // Only the system decoder opens it: the encoder gets the decode script instead.
  bool loadedViaScript = false;
  // Sound without pictures (music, a recording): only a copy can cut it.
  bool soundOnly = false;
  // Times of the video's key frames, when already known (the job probes for them if it needs
  // them and this is empty).
  std::vector<double> keyFrameTimes;
};

struct Job {
  std::string sourcePath;
  SourceFacts source;

  // The marked range, in seconds of the source.
  double markStart = 0.0;
  double markEnd = 0.0;

  SplitChoices split;             // how the range is cut
  std::vector<double> cutTimes;   // cut at these times whatever the mode (SplitRequest)
  std::vector<Segment> segments;  // ranges cut one after another (SplitRequest)
  bool joinSegments = false;      // the clips then go into one file, in order

  // The output format: the profile (a copy, so later edits of the table cannot reach a
  // running job), its index in the table, and the user's choices within it.
  int profileIndex = 0;
  std::shared_ptr<const OutputProfile> profile;
  ProfileChoice choice;
  int decodeEngine = 0;  // 0 auto, 1 built-in decoders only, 2 system decoder only
  int volume = 8;        // index into the volume list; 8 is the original volume

  // Where the clips go (ends in '/') and the name of disc images.
  std::string outputFolder;
  std::string discLabel;

  // A copy to be cut exactly whose source cannot be: ask, cut at key frames, or refuse.
  ExactCutFallback exactCutFallback = ExactCutFallback::kAsk;

  int cpuUsage = 0;           // 0 full speed, 1 about 85%, 2 about 70%
  int parallelTools = 1;      // clips encoded at once where the mode allows it
  bool shutdownWhenDone = false;

  const OutputProfile* Profile() const { return profile.get(); }

  SplitRequest Request() const {
    SplitRequest request;
    request.sourcePath = sourcePath;
    request.outputFolder = outputFolder;
    request.markStart = markStart;
    request.markEnd = markEnd;
    request.split = split;
    request.cutTimes = cutTimes;
    request.segments = segments;
    request.profileIndex = profileIndex;
    return request;
  }
};

}  // namespace quillet
