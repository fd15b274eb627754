// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a media file holds, as ffprobe states it: streams, sizes, rates and (on request) the
// times of its key frames and frames. No player involved.
#include <functional>
#include <string>
#include <vector>

namespace quillet::media {

struct MediaFacts {
  double durationSeconds = 0.0;
  bool hasVideo = false;
  bool hasAudio = false;
  int codedWidth = 0;
  int codedHeight = 0;
  // The size a viewer sees, as the player shows it: the height kept, the width scaled by the
  // sample aspect, then a quarter or three-quarter turn swapping the two. Even numbers.
  int displayWidth = 0;
  int displayHeight = 0;
  int rotationDegrees = 0;  // 0, 90, 180 or 270: the clockwise turn that makes it upright
  int sarNum = 1;
  int sarDen = 1;
  int frameRateNum = 0;  // r_frame_rate
  int frameRateDen = 1;
  double avgFrameRate = 0.0;
  // From the stated rates; with kProbeFrameTimes also from the frames' own steps (Matroska
  // states no average rate).
  bool variableFrameRate = false;
  bool interlaced = false;
  std::string videoCodec;
  std::string videoProfile;
  std::string pixelFormat;
  int videoBitDepth = 8;  // bits per component of the first video stream's pixel format
  std::string containerName;  // format_name
  std::string audioCodec;     // of the chosen audio stream (the default one, else the first)
  int audioChannels = 0;
  int audioSampleRate = 0;
  int audioStreamCount = 0;
  int videoStreamIndex = -1;  // the video's position among the video streams (ffmpeg's 0:v:N)
  int audioStreamIndex = -1;  // the chosen audio's position among the audio streams (0:a:N)
  int subtitleStreamCount = 0;
  int chapterCount = 0;
  double startTime = 0.0;
  // Where the chosen sound begins and where its last packet ends, seconds after start_time;
  // filled only when asked (kProbeSoundSpan) and read here (an end of 0: not known). Camera
  // and screen recordings often begin their sound after their picture, or end it before.
  double soundStartSeconds = 0.0;
  double soundEndSeconds = 0.0;
  double pictureEndSeconds = 0.0;  // where the video's last picture ends, likewise
  std::vector<double> keyFrameTimes;  // filled only when asked (packet flags K, pts)
  std::vector<double> frameTimes;     // filled only when asked (every video frame's pts)
};

enum ProbeDetail : unsigned {
  kProbeBasic = 0,
  kProbeKeyFrames = 1,
  kProbeFrameTimes = 2,
  kProbeSoundSpan = 4,
};

// Times are seconds after the file's start_time (what the user sees as 0). A regular file is
// read by libav in this process; ffprobe reads what libav cannot open here, and pipes and
// devices. False, with a reason in `error`, when neither can read the file.
// Every reading has a time limit (a stalled network share, a file that never ends): a minute
// for the facts, ten for the listings. `stop`, when given, ends it early (Ctrl+C).
bool ProbeMedia(const std::string& path, unsigned detail, MediaFacts& facts, std::string& error,
                const std::function<bool()>& stop = {});

// The same facts as ffprobe states them, in a child process.
bool ProbeWithFfprobe(const std::string& path, unsigned detail, MediaFacts& facts,
                      std::string& error, const std::function<bool()>& stop = {});

// The pieces of ProbeMedia, open to tests: ffprobe's "flat" output for the format, streams and
// chapters, and the lines of a packet or frame listing ("time,flags" or "time").
bool ParseProbeFlat(const std::string& flatText, MediaFacts& facts);
std::vector<double> ParseTimeList(const std::string& csvText, bool keyFramesOnly, double startTime);
// True when more than a few frame steps differ from the usual one by over 30 %.
bool HasUnevenSteps(const std::vector<double>& times);

// Whether `path` may be read by libav in this process: only a regular file. A pipe or a
// device can block the opening itself, beyond any time limit of this process; ffprobe, in a
// process of its own, can be killed.
bool ReadableInProcess(const std::string& path);

// A path that ffprobe and ffmpeg read as a file, never as a protocol or an option.
std::string SafeMediaPath(const std::string& path);

}  // namespace quillet::media
