// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Making test videos with ffmpeg and reading what a file holds with ffprobe.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

namespace quillet::testing {

inline bool HaveProgram(const std::string& name) {
  return RunCapture({name, "-version"}).exitStatus == 0;
}

// Writes `seconds` of a moving test picture with a tone, encoded with `codecArgs`.
inline bool MakeSource(const std::string& path, int width, int height, const std::string& rate,
                       double seconds, const std::vector<std::string>& codecArgs) {
  std::vector<std::string> argv{
      "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
      "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + rate,
      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", std::to_string(seconds)};
  argv.insert(argv.end(), codecArgs.begin(), codecArgs.end());
  argv.push_back(path);
  return RunCapture(argv).exitStatus == 0;
}

struct MediaInfo {
  bool readable = false;
  std::string format;
  std::string videoCodec;
  int width = 0;
  int height = 0;
  double frameRate = 0.0;
  std::string displayAspect;
  std::string audioCodec;
  int sampleRate = 0;
  double duration = -1.0;
};

inline double Ratio(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return std::atof(text.c_str());
  const double den = std::atof(text.c_str() + slash + 1);
  return den == 0 ? 0.0 : std::atof(text.substr(0, slash).c_str()) / den;
}

inline MediaInfo Probe(const std::string& path) {
  // Section markers stay on: ffprobe prints a stream's fields in its own order, so a field
  // belongs to the stream whose [STREAM] block holds it.
  const RunOutput run = RunCapture({"ffprobe", "-v", "error", "-show_entries",
                                    "format=format_name,duration:stream=codec_type,codec_name,"
                                    "width,height,r_frame_rate,display_aspect_ratio,sample_rate",
                                    "-of", "default", path});
  MediaInfo info;
  if (run.exitStatus != 0) return info;
  info.readable = true;
  std::map<std::string, std::string> block;
  auto finishStream = [&] {
    const std::string& type = block["codec_type"];
    if (type == "video" && info.videoCodec.empty()) {
      info.videoCodec = block["codec_name"];
      info.width = std::atoi(block["width"].c_str());
      info.height = std::atoi(block["height"].c_str());
      info.frameRate = Ratio(block["r_frame_rate"]);
      info.displayAspect = block["display_aspect_ratio"];
    } else if (type == "audio" && info.audioCodec.empty()) {
      info.audioCodec = block["codec_name"];
      info.sampleRate = std::atoi(block["sample_rate"].c_str());
    }
  };
  std::size_t start = 0;
  const std::string& text = run.out;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "[STREAM]" || line == "[FORMAT]") {
      block.clear();
    } else if (line == "[/STREAM]") {
      finishStream();
    } else if (line == "[/FORMAT]") {
      info.format = block["format_name"];
      info.duration = std::atof(block["duration"].c_str());
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      block[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return info;
}

// True when ffmpeg decodes the whole file without a single error.
inline bool DecodesCleanly(const std::string& path, std::string* errors = nullptr) {
  // The pictures go out in the file's own time base: the frame rate's would round some
  // offsets (a clip starting 1.5 frames after its sound) onto one tick and complain about it.
  const RunOutput run = RunCapture(
      {"ffmpeg", "-v", "error", "-i", path, "-enc_time_base", "-1", "-f", "null", "-"});
  if (errors) *errors = run.err;
  return run.exitStatus == 0 && run.err.empty();
}

}  // namespace quillet::testing
