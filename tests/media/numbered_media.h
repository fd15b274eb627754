// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test videos whose every frame carries its own number, and a sound whose phase tells the
// time, so a clip can be checked frame by frame against its source after any encode.
//
// The number is a grid of 5 x 4 black or white cells over the whole picture: 14 bits of the
// frame's index and 6 check bits. Cells that large survive lossy coding and any scaling
// that keeps the picture whole (no letter box); a picture whose cells are not clearly black
// or white, or whose check bits do not match, is no frame of the source.
#include <cstdint>
#include <string>
#include <vector>

namespace quillet::testing {

inline constexpr int kCodeColumns = 5;
inline constexpr int kCodeRows = 4;
inline constexpr int kIndexBits = 14;
inline constexpr int kMaxFrameIndex = (1 << kIndexBits) - 1;

// Paints frame `index` into a grey picture of width x height bytes.
void PaintFrameCode(int index, int width, int height, std::uint8_t* pixels);
// The index painted into a grey picture, or -1 when the picture carries no valid code.
int ReadFrameCode(const std::uint8_t* pixels, int width, int height);

// The sound: a sum of tones at these frequencies, all of phase 0 at time 0.
inline constexpr double kToneFrequencies[] = {239, 405, 547, 614, 1618, 2027};
double ToneSample(double seconds);

struct NumberedSource {
  std::string name;                    // file name, extension included
  std::vector<std::string> codecArgs;  // codecs, their options and the muxer
  int width = 160;
  int height = 120;
  int rateNum = 25;                    // frame rate, or the base rate of a variable one
  int rateDen = 1;
  bool variableRate = false;           // every third frame held twice as long
  double seconds = 4.0;
  bool audio = true;
  // The sound begins this long after the picture, and lasts `soundSeconds` (0: to the
  // picture's end).
  double soundFrom = 0.0;
  double soundSeconds = 0.0;
  // Encoded in two passes, the first looking at the whole video: libvpx makes its hidden
  // reference pictures (shown later, or never) only then.
  bool twoPass = false;
};

// Playing time of frame `index` in a source made from `source`, in seconds.
double FrameTime(const NumberedSource& source, int index);
int FrameCount(const NumberedSource& source);

// Codecs and containers the cutting tests run over: H.264 with B-frames and a long group,
// open-group H.264, HEVC, MPEG-2, MPEG-4 Part 2, VP9 in WebM, NTSC and variable rates.
std::vector<NumberedSource> StandardSources();
// Only those the installed ffmpeg can encode.
bool CanEncode(const NumberedSource& source);

// Writes the source to `path` with ffmpeg. False, with ffmpeg's complaint, on failure.
bool MakeNumberedSource(const NumberedSource& source, const std::string& path,
                        std::string& error);

}  // namespace quillet::testing
