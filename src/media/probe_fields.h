// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's format and streams as they are stated, before Quillet judges them: read by libav
// here, or parsed from ffprobe's output. One judgement (which stream is the video, its turn,
// the size a viewer sees) makes the facts from either.
#include <optional>
#include <string>
#include <vector>

#include "media/media_probe.h"

namespace quillet::media {

struct StreamFields {
  std::string type;  // "video", "audio", "subtitle"...
  std::string codec;
  std::string profile;
  std::string pixelFormat;
  std::string fieldOrder;  // "progressive", "tt", "bb", "tb", "bt" or "unknown"
  int width = 0;
  int height = 0;
  std::string sampleAspect;  // "64:45"; empty when not stated
  std::string frameRate;     // r_frame_rate, "30000/1001"
  std::string averageRate;   // avg_frame_rate
  int channels = 0;
  int sampleRate = 0;
  double duration = 0.0;  // seconds; 0 when not stated
  bool isDefault = false;
  bool attachedPicture = false;  // cover art, not the video
  // The display matrix's counter-clockwise turn in degrees, and an old "rotate" tag's
  // clockwise one.
  std::optional<double> displayTurn;
  std::string rotateTag;
};

struct FileFields {
  std::string formatName;
  double startTime = 0.0;
  double duration = 0.0;
  std::vector<StreamFields> streams;
  int chapters = 0;
};

MediaFacts FactsFromFields(const FileFields& fields);

// The streams of `fields` that FactsFromFields takes for the video and the sound (the
// default track, else the first); -1 without one.
int ChosenVideoStream(const FileFields& fields);
int ChosenAudioStream(const FileFields& fields);

// ffprobe's "flat" output for the format, streams and chapters, as fields. False when it
// names no format and no stream.
bool ParseFlatFields(const std::string& flatText, FileFields& fields);

// A time as ffprobe writes it (six decimals) and reads back, so both ways give equal numbers.
double AsFfprobeWrites(double seconds);

}  // namespace quillet::media
