// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbered_media.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "pipe_run.h"

namespace quillet::testing {
namespace {

// The grid has 20 cells and 14 hold the index, so the check takes the remaining six. CodeBit and
// ReadFrameCode both rely on the two parts filling the grid exactly.
constexpr int kCheckBits = kCodeColumns * kCodeRows - kIndexBits;
static_assert(kCheckBits == 6);

// Painter and reader must share this formula. Index 0 gives 11 and index 1 gives 48. The added 11
// keeps a plain black picture, which reads as index 0 with check 0, from passing as frame 0.
int CheckOf(int index) { return (index * 37 + 11) & ((1 << kCheckBits) - 1); }

// Bit `cell` of the code of `index`.
bool CodeBit(int index, int cell) {
  // The lowest bit comes first in both parts. Index 1 whitens cell 0, and its check 48 whitens
  // cells 18 and 19.
  return cell < kIndexBits ? (index >> cell) & 1 : (CheckOf(index) >> (cell - kIndexBits)) & 1;
}

// Fixed notation with six decimals, so no exponent gets into an ffmpeg expression or option.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

}  // namespace

// The buffer must hold width * height bytes with no padding between rows. The index must not
// exceed kMaxFrameIndex, because 16384 would lose its top bit and be painted like frame 0.
void PaintFrameCode(int index, int width, int height, std::uint8_t* pixels) {
  for (int y = 0; y < height; ++y) {
    const int row = y * kCodeRows / height;
    for (int x = 0; x < width; ++x) {
      // Scaling by the grid size before dividing spreads any remainder over the cells. At 160x120
      // each cell is 32x30, so x = 31 is still in column 0 and x = 32 starts column 1.
      const int cell = row * kCodeColumns + x * kCodeColumns / width;
      pixels[y * width + x] = CodeBit(index, cell) ? 255 : 0;
    }
  }
}

// Averages the middle of each cell, turns it into a bit in the order CodeBit uses, then accepts
// the index only when the check bits agree.
int ReadFrameCode(const std::uint8_t* pixels, int width, int height) {
  int index = 0, check = 0;
  for (int row = 0; row < kCodeRows; ++row) {
    for (int column = 0; column < kCodeColumns; ++column) {
      // The middle half of the cell: its edges blur under lossy coding and scaling.
      const int x0 = (4 * column + 1) * width / (4 * kCodeColumns);
      // At 160x120 the first cell is sampled over x from 8 to 23 and y from 7 to 21, with the ends
      // x1 and y1 left out.
      const int x1 = (4 * column + 3) * width / (4 * kCodeColumns);
      const int y0 = (4 * row + 1) * height / (4 * kCodeRows);
      const int y1 = (4 * row + 3) * height / (4 * kCodeRows);
      long sum = 0, count = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) sum += pixels[y * width + x];
        count += x1 - x0;
      }
      // A picture too small for the grid leaves a cell without pixels, for instance at width 1.
      // Returning here also avoids dividing by zero.
      if (count == 0) return -1;
      const long mean = sum / count;
      if (mean > 96 && mean < 160) return -1;  // neither black nor white: not our picture
      const int cell = row * kCodeColumns + column;
      // Means from 97 to 159 are gone by now, so what is left is at most 96 for black or at least
      // 160 for white.
      const int bit = mean >= 160 ? 1 : 0;
      if (cell < kIndexBits) {
        index |= bit << cell;
      } else {
        check |= bit << (cell - kIndexBits);
      }
    }
  }
  return check == CheckOf(index) ? index : -1;
}

// Six sines of height 1 times 0.1 stay within 0.6, so the sum cannot clip. MakeNumberedSource
// writes the same formula for ffmpeg, and the two must change together.
double ToneSample(double seconds) {
  double sum = 0.0;
  for (double f : kToneFrequencies) sum += std::sin(2.0 * M_PI * f * seconds);
  return 0.1 * sum;
}

double FrameTime(const NumberedSource& source, int index) {
  // Variable rate: a step of two frame periods after every second frame, as a camera that
  // drops frames writes them.
  const int ticks = source.variableRate ? index + index / 2 : index;
  return static_cast<double>(ticks) * source.rateDen / source.rateNum;
}

int FrameCount(const NumberedSource& source) {
  const double perSecond = static_cast<double>(source.rateNum) / source.rateDen;
  // Rounding matters for NTSC: 4 s at 30000/1001 is 119.88 periods, which gives 120 frames and not
  // 119.
  int count = static_cast<int>(std::lround(source.seconds * perSecond));
  // Two frames use three ticks, so 120 ticks hold 80 frames, the last of them on tick 118.
  if (source.variableRate) count = count * 2 / 3;
  return count;
}

// Each entry sets a name and encoder arguments and keeps the header's defaults for the rest:
// 160x120, 25 frames a second, four seconds, with sound. The name's extension lets ffmpeg choose
// the container where no -f is given.
std::vector<NumberedSource> StandardSources() {
  std::vector<NumberedSource> sources;
  const std::vector<std::string> aac = {"-c:a", "aac", "-b:a", "96k"};
  auto with = [](std::vector<std::string> video, const std::vector<std::string>& audio) {
    video.insert(video.end(), audio.begin(), audio.end());
    return video;
  };
  // Key frames only every 2 s, three B-frames: most starts are far from a key frame.
  sources.push_back({"h264 long gop.mp4",
                     with({"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "50",
                           "-sc_threshold", "0", "-pix_fmt", "yuv420p"},
                          aac)});
  // In an open group, B-frames shown before a key frame may refer to the group before it, so
  // decoding from that key frame cannot rebuild them. Turning scene cuts off keeps key frames 20
  // frames, or 0.8 s, apart.
  sources.push_back({"h264 open gop.mkv",
                     with({"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-x264-params",
                           "open-gop=1:keyint=20:min-keyint=20:scenecut=0", "-pix_fmt", "yuv420p"},
                          aac)});
  sources.push_back({"hevc.mp4", with({"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                       "keyint=30:min-keyint=30:scenecut=0:bframes=3:"
                                       "log-level=error",
                                       "-tag:v", "hvc1", "-pix_fmt", "yuv420p"},
                                      aac)});
  // A constant quantiser: this encoder's rate control can emit a frame that the program
  // stream muxer stamps out of order.
  sources.push_back({"mpeg2.mpg", {"-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-q:v", "4",
                                   "-pix_fmt", "yuv420p", "-c:a", "mp2", "-b:a", "128k", "-ar",
                                   "48000", "-f", "vob"}});
  sources.push_back({"mpeg4 part2.avi", {"-c:v", "mpeg4", "-g", "30", "-bf", "2", "-q:v", "4",
                                         "-tag:v", "XVID", "-pix_fmt", "yuv420p", "-c:a",
                                         "libmp3lame", "-b:a", "96k"}});
  sources.push_back({"vp9.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                                  "-g", "40", "-b:v", "300k", "-pix_fmt", "yuv420p", "-c:a",
                                  "libopus", "-b:a", "64k", "-ar", "48000"}});
  NumberedSource ntsc{"h264 ntsc.mp4",
                      with({"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "30",
                            "-pix_fmt", "yuv420p"},
                           aac)};
  // 30000/1001 is about 29.97 frames a second, whose period is no whole number of milliseconds.
  ntsc.rateNum = 30000;
  ntsc.rateDen = 1001;
  sources.push_back(ntsc);
  NumberedSource variable{"h264 variable rate.mp4",
                          with({"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "30",
                                "-pix_fmt", "yuv420p"},
                               aac)};
  variable.rateNum = 30;
  // The rate of 30 is now the tick rate; FrameTime and FrameCount turn it into 80 frames over
  // about four seconds.
  variable.variableRate = true;
  sources.push_back(variable);
  // A camera's transport stream: its sound starts before its first picture, so the file's
  // time (the player's) is not the picture's.
  sources.push_back({"h264 camera.ts", with({"-c:v", "libx264", "-preset", "veryfast", "-bf", "2",
                                              "-g", "25", "-pix_fmt", "yuv420p", "-f", "mpegts"},
                                             aac)});
  return sources;
}

// The answer is remembered per set of encoders, so sources that share codecs, like the H.264 and
// AAC ones, ask ffmpeg once.
bool CanEncode(const NumberedSource& source) {
  static std::map<std::string, bool> known;
  std::string encoders;
  // Stopping one short of the end keeps i + 1 valid, and the form i + 1 < size also holds for an
  // empty list, where size - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < source.codecArgs.size(); ++i) {
    if (source.codecArgs[i] == "-c:v" || source.codecArgs[i] == "-c:a") {
      encoders += source.codecArgs[i + 1] + " ";
    }
  }
  if (const auto found = known.find(encoders); found != known.end()) return found->second;
  const PipeRun run = RunPiped({"ffmpeg", "-hide_banner", "-encoders"});
  bool all = run.exitStatus == 0;
  // The loop ends at the first encoder not found, since a later match would otherwise overwrite
  // the false.
  for (std::size_t i = 0; all && i + 1 < source.codecArgs.size(); ++i) {
    if (source.codecArgs[i] == "-c:v" || source.codecArgs[i] == "-c:a") {
      // The spaces demand a whole name: without them, mpeg4 would also match inside msmpeg4v2.
      all = run.out.find(" " + source.codecArgs[i + 1] + " ") != std::string::npos;
    }
  }
  known[encoders] = all;
  return all;
}

// Paints frames in memory and pipes them to ffmpeg as raw grey pictures, while ffmpeg makes the
// sound itself from a formula.
bool MakeNumberedSource(const NumberedSource& source, const std::string& path,
                        std::string& error) {
  const int frames = FrameCount(source);
  const std::string size = std::to_string(source.width) + "x" + std::to_string(source.height);
  const std::string rate = std::to_string(source.rateNum) + "/" + std::to_string(source.rateDen);
  // Raw video has no header, so size, pixel format and rate must stand before the input they
  // describe.
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-v", "error", "-y", "-f",
                                   "rawvideo", "-pix_fmt", "gray", "-s", size, "-r", rate,
                                   "-i", "pipe:0"};
  // The last frame's start plus one period, for instance 3.96 + 0.04 = 4 s, so that by default the
  // sound ends with the picture.
  const double end = FrameTime(source, frames - 1) +
                     static_cast<double>(source.rateDen) / source.rateNum;
  if (source.audio) {
    std::string expression = "0.1*(";
    for (std::size_t i = 0; i < std::size(kToneFrequencies); ++i) {
      expression += (i ? "+sin(2*PI*" : "sin(2*PI*") + Number(kToneFrequencies[i]) + "*t)";
    }
    expression += ")";
    // This option shifts the input that follows it, so it must come before the sound's own -i.
    if (source.soundFrom > 0.0) argv.insert(argv.end(), {"-itsoffset", Number(source.soundFrom)});
    argv.insert(argv.end(), {"-f", "lavfi", "-i",
                             "aevalsrc=" + expression + ":s=48000:c=mono:d=" +
                                 Number(source.soundSeconds > 0.0 ? source.soundSeconds : end)});
  }
  // Piped frames arrive evenly timed. The filter restamps frame N to tick N + floor(N/2), the same
  // rule as FrameTime, which tests rely on for the expected times.
  if (source.variableRate) {
    argv.insert(argv.end(), {"-vf", "setpts=(N+floor(N/2))/(" + rate + "*TB)", "-fps_mode",
                             "passthrough"});
  }
  argv.insert(argv.end(), {"-map", "0:v"});
  if (source.audio) argv.insert(argv.end(), {"-map", "1:a", "-ac", "2"});
  argv.insert(argv.end(), source.codecArgs.begin(), source.codecArgs.end());
  // The prefix keeps a relative name from being read as an option or a protocol.
  const std::string output = path[0] == '/' ? path : "./" + path;
  // The passes' notes go beside the video, in the test's own folder.
  const std::vector<std::string> firstPass = {"-pass", "1", "-passlogfile", output + ".pass",
                                              "-f", "null", "-"};
  const std::vector<std::string> lastPass = {"-pass", "2", "-passlogfile", output + ".pass",
                                             output};
  // A one-pass source skips the first round and writes the output in the second. A two-pass source
  // runs the same arguments twice, with the first round's video discarded.
  for (const auto* pass : {&firstPass, &lastPass}) {
    std::vector<std::string> passArgv = argv;
    if (source.twoPass) {
      passArgv.insert(passArgv.end(), pass->begin(), pass->end());
    } else if (pass == &firstPass) {
      continue;
    } else {
      passArgv.push_back(output);
    }
    // Starts again at 0 for each pass, because both passes must see the same pictures for the
    // first one's notes to fit.
    int next = 0;
    const PipeRun run = RunPiped(passArgv, [&](std::string& chunk) {
      // Once the last frame has been handed over, the chunk is left untouched.
      if (next >= frames) return;
      // One call supplies one whole picture at a byte per pixel, 19200 bytes at 160x120.
      chunk.resize(static_cast<std::size_t>(source.width) * source.height);
      PaintFrameCode(next++, source.width, source.height,
                     reinterpret_cast<std::uint8_t*>(chunk.data()));
    });
    if (run.exitStatus != 0) {
      error = "ffmpeg could not make " + source.name + ": " + run.err;
      return false;
    }
  }
  return true;
}

}  // namespace quillet::testing
