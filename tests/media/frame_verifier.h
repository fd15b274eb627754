// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decodes a clip made from a numbered source (numbered_media.h) and says which source frames
// it holds, which are missing, repeated or not the source's at all, and how far its sound
// is off its picture. Decoding runs ffmpeg to raw grey pictures through a pipe.
#include <optional>
#include <string>
#include <vector>

namespace quillet::testing {

struct DecodedFrame {
  int index = -1;     // source frame number; -1 for a picture that is not the source's
  double time = 0.0;  // in the clip, seconds from its start
};

struct ClipReport {
  bool readable = false;
  std::string error;                  // why it was not readable
  std::vector<DecodedFrame> frames;   // in the order they play
  int firstFrame = -1;                // first and last source frame found
  int lastFrame = -1;
  int missing = 0;                    // frames between first and last that are not there
  int repeated = 0;                   // pictures that show a frame shown before
  int foreign = 0;                    // pictures that are no frame of the source
  int outOfOrder = 0;                 // pictures that go back to an earlier frame
  int decodeErrors = 0;               // complaints of the decoder
  std::string decoderLog;             // those complaints
  // How late the sound plays against the picture, in seconds (negative: early); empty when
  // the clip has no sound or too little of it.
  std::optional<double> audioOffset;

  // "frames 12..61 (50), missing 0, repeated 0, foreign 0, decode errors 0, audio +0.4 ms"
  std::string Summary() const;
};

// `sourceFrameTimes[i]` is when frame i plays in the source (from FrameTime or from the
// report of the source itself); needed for the sound's offset and may be empty.
ClipReport VerifyClip(const std::string& clip, const std::vector<double>& sourceFrameTimes = {});

// Frame times of a numbered file by frame number, read by decoding it.
std::vector<double> ReadFrameTimes(const std::string& source);

// Checks that the clips of one job hold source frames first..last, each exactly once, in
// order, clip after clip, and nothing else. Empty when so; else one line per fault.
std::string CheckTiling(const std::vector<ClipReport>& clips, int first, int last);

// How close each picture of a clip (in the order they play) is to the source's picture of the
// same number: the PSNR of their brightness in dB, infinity where they are the same to the
// pixel, and -1 for a picture that is no frame of the source. Both are read at 160 x 120.
std::vector<double> PsnrAgainstSource(const std::string& clip, const std::string& source);

// For clips whose frame rate differs from the source's: the largest distance, in seconds,
// between an output frame's time and the time of the source frame it shows, both counted
// from the clip's first frame.
double LargestPickError(const ClipReport& clip, const std::vector<double>& sourceFrameTimes);

}  // namespace quillet::testing
