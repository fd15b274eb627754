// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_fit.h"

#include <algorithm>

namespace quillet::tools {
namespace {

// Interlaced disc formats keep their fields: their players expect them.
bool KeepsFields(const std::string& muxer) {
  return muxer == "vcd" || muxer == "svcd" || muxer == "dvd";
}

// Containers whose players refuse a video without a sound track.
bool NeedsSound(const std::string& muxer) { return muxer == "psp"; }

}  // namespace

bool FitPlanToSource(const media::MediaFacts& source, EncodePlan& plan, std::string& notes,
                     std::string& error) {
  if (plan.keepAllStreams) return true;  // a copy takes the file as it is
  if (!source.hasVideo) {
    if (!plan.videoCopy || !source.hasAudio) {
      error = "the source holds no video, only sound; this profile makes videos";
      return false;
    }
  }
  plan.streamMaps.clear();
  if (source.hasVideo) {
    // The video itself, never a cover picture that some files carry as a video stream.
    plan.streamMaps.insert(plan.streamMaps.end(),
                           {"-map", "0:v:" + std::to_string(std::max(0, source.videoStreamIndex))});
  }
  if (source.hasAudio) {
    // The default track, else the first (ffmpeg on its own takes the one with most channels).
    plan.streamMaps.insert(plan.streamMaps.end(),
                           {"-map", "0:a:" + std::to_string(std::max(0, source.audioStreamIndex))});
    if (source.audioStreamCount > 1) {
      notes += "the source has " + std::to_string(source.audioStreamCount) +
               " sound tracks; the clip takes track " +
               std::to_string(source.audioStreamIndex + 1) + "\n";
    }
  } else if (!plan.audioCopy && NeedsSound(plan.muxer)) {
    const int rate = plan.sampleRate > 0 ? plan.sampleRate : 48000;
    plan.extraInputs = {"-f", "lavfi", "-i",
                        "anullsrc=channel_layout=stereo:sample_rate=" + std::to_string(rate)};
    plan.streamMaps.insert(plan.streamMaps.end(), {"-map", "1:a:0"});
    notes += "the source has no sound; the clip gets a silent track, which this format needs\n";
  }
  if (!plan.videoCopy && source.hasVideo && source.interlaced && !KeepsFields(plan.muxer)) {
    // Only pictures flagged interlaced are touched, so a mixed source keeps its progressive
    // parts as they are.
    plan.videoFilters.insert(plan.videoFilters.begin(), "yadif=deint=interlaced");
    notes += "the source is interlaced; the clip is de-interlaced\n";
  }
  return true;
}

}  // namespace quillet::tools
