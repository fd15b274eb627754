// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the timeline shows of a file besides its scale: small pictures spread along it and
// the loudness of its sound. Made by seeking, not by reading the whole file: one key frame
// is decoded per picture, and the sound is sampled in short windows, so a two-hour file
// costs about what a short one does.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet::media {

// One picture of the strip: RGB, three bytes a pixel, rows packed.
struct StripPicture {
  double seconds = 0.0;  // the time of the picture shown (a key frame at or before its place)
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

struct TimelineStrip {
  double durationSeconds = 0.0;
  // Picture k stands for the k-th of equal stretches of the file.
  std::vector<StripPicture> pictures;
  // The sound's peak (0 to 1 of full scale) in each of equal stretches; empty: no sound.
  std::vector<float> soundPeaks;
};

struct StripRequest {
  std::string path;
  int pictures = 48;
  int pictureHeight = 72;  // pixels; the window draws them at half that on a 2x screen
  int soundBuckets = 1000;
  // Each picture as it is made (`index` its place in the strip), so the window can show the
  // first ones before the last are made.
  std::function<void(int index, const StripPicture& picture)> pictureMade;
  // True to stop; asked between pictures and between sound windows.
  std::function<bool()> stopRequested;
};

struct StripResult {
  bool ok = false;
  bool stopped = false;
  std::string error;  // why no strip could be made, when not ok
  TimelineStrip strip;
};

// A file with no video gives a strip of sound only; one with no sound, of pictures only.
StripResult MakeTimelineStrip(const StripRequest& request);

}  // namespace quillet::media
