// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every fact of a probed file on a few lines, so that two readings compare plainly.
#include <cstdio>
#include <string>

#include "media/media_probe.h"

namespace quillet::testing {

inline std::string FactsText(const media::MediaFacts& f) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "container %s start %.6f duration %.6f\n"
                "video %d %s %s %s %d bits, coded %dx%d shown %dx%d turn %d sar %d:%d\n"
                "rate %d/%d avg %.4f variable %d interlaced %d\n"
                "audio %d %s %d ch %d Hz, tracks %d chosen %d, video stream %d, subtitles %d, "
                "chapters %d\n",
                f.containerName.c_str(), f.startTime, f.durationSeconds, f.hasVideo,
                f.videoCodec.c_str(), f.videoProfile.c_str(), f.pixelFormat.c_str(),
                f.videoBitDepth, f.codedWidth, f.codedHeight, f.displayWidth, f.displayHeight,
                f.rotationDegrees, f.sarNum, f.sarDen, f.frameRateNum, f.frameRateDen,
                f.avgFrameRate, f.variableFrameRate, f.interlaced, f.hasAudio,
                f.audioCodec.c_str(), f.audioChannels, f.audioSampleRate, f.audioStreamCount,
                f.audioStreamIndex, f.videoStreamIndex, f.subtitleStreamCount, f.chapterCount);
  return text;
}

}  // namespace quillet::testing
