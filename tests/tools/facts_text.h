// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every fact of a probed file on a few lines, so that two readings compare plainly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "media/media_probe.h"
#include "media/source_reading.h"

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

// The file read in this process must give what ffprobe states: facts, key frames and every
// picture's time alike, or plans and clips would differ from those ffprobe's reading makes.
inline void ExpectTheReadingFfprobeGives(const std::string& path) {
  constexpr unsigned kAll = media::kProbeKeyFrames | media::kProbeFrameTimes;
  media::MediaFacts here, byFfprobe;
  std::string error;
  const std::atomic<bool> quit{false};
  ASSERT_EQ(media::ReadSourceHere(path, kAll, here, error, quit), media::ReadingEnd::kRead) << error;
  ASSERT_TRUE(media::ProbeWithFfprobe(path, kAll, byFfprobe, error)) << error;
  EXPECT_EQ(FactsText(here), FactsText(byFfprobe));
  EXPECT_EQ(here.keyFrameTimes, byFfprobe.keyFrameTimes);
  EXPECT_EQ(here.frameTimes, byFfprobe.frameTimes);
}

}  // namespace quillet::testing
