// SPDX-License-Identifier: GPL-3.0-or-later
// A clip of N MiB against one plain encode of the same output, side by side in one run.
// The size mode aims its first encode below the limit by what the encoder and the muxer add
// after it stops, so that one encode is the rule; the ratio shows what the rest costs.
// Prints the wall times and the ratio; asserts nothing.
//   build/bench/size_mode_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_run.h"
#include "child_process.h"
#include "engine/command_line.h"
#include "protocol/shared_map.h"
#include "protocol/status_block.h"
#include "platform/folders.h"

namespace {

using namespace quillet;
using bench::Median;
using bench::RunEchoed;
using Clock = std::chrono::steady_clock;

// Seconds for one vadu run; `position` is the range position it leaves.
double Vadu(const std::string& source, const std::string& window, const std::string& words,
            const std::string& output, double& position) {
  // Counts the calls in this process, so that each run gets a region name of its own, ending in
  // -1, -2 and so on after the process id.
  static int runs = 0;
  const std::string region = "quillet-size-bench-" + std::to_string(getpid()) + "-" +
                             std::to_string(++runs);
  SharedMap map;
  if (!map.Open(region)) return -1;
  map.Block()->rangeLength = 1e6;
  // Cleared before the run because the same field is read back afterwards as the position the tool
  // reached.
  map.Block()->rangePosition = 0;
  std::vector<std::string> argv = {VADU_PATH};
  // The words are joined into one line and split again by the engine's own splitter, so the quoted
  // paths stay single arguments. The split list lives until the loop ends, which lets its strings
  // be moved out.
  for (std::string& arg : SplitCommandLine(" -sfm " + region + " \"" + EscapeQuoted(source) +
                                           "\" " + window + " " + words + " -o \"" +
                                           EscapeQuoted(output) + "\"")) {
    argv.push_back(std::move(arg));
  }
  // The clock runs from before the start until after the wait, so launching the process and its
  // exit are part of the figure.
  const auto begin = Clock::now();
  tools::ChildProcess child;
  std::string error;
  if (!child.Start(argv, {}, error)) return -1;
  // Keeps taking the child's output until Poll reports the end; the empty callback drops the text.
  while (child.Poll(1000, [](tools::ChildProcess::Stream, std::string_view) {})) {
  }
  child.Wait();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // Success is judged by the code in the shared block, and `position` is written only then. A
  // negative return stands for any failure, as a real duration cannot be below zero.
  if (map.Block()->resultCode != 0) return -1;
  position = map.Block()->rangePosition;
  return seconds;
}

}  // namespace

int main() {
  const std::string folder = platform::TemporaryFolder() + "quillet-size-bench/";
  std::filesystem::create_directories(folder);
  const std::string source = folder + "source-360p-90s.mp4";
  // A source left by an earlier run is used again, so only the first run pays for making it.
  if (!std::filesystem::exists(source)) {
    std::printf("making a 90 s 640x360 H.264/AAC source (once) ...\n");
    if (RunEchoed({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
             "-i", "testsrc2=size=640x360:rate=25:duration=90", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=90", "-c:v", "libx264", "-preset", "veryfast", "-c:a",
             "aac", source}) != 0) {
      return 1;
    }
  }
  // `words` goes unchanged to both encodes of a case; `mebibytes` limits only the first one.
  struct Case {
    const char* name;
    const char* words;
    const char* extension;
    int mebibytes;
  };
  const Case cases[] = {
      {"XviD AVI, 1500 kbps, 4 MiB",
       "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:keyint=250:acodec=mp3:abitrate=128 "
       "-ffourcc XVID -vf scale=640:360 -ofps 25.000000 -oac lavc -srate 44100 -channels 2 "
       "-af volume=0 -of avi",
       ".avi", 4},
      {"H.264 MP4, 1000 kbps, 4 MiB",
       "-ovc lavc -lavcopts vcodec=h264:vbitrate=1000:keyint=250:acodec=aac:abitrate=128 "
       "-vf scale=640:360 -ofps 25.000000 -oac lavc -srate 48000 -channels 2 -af volume=0 "
       "-of lavf -lavfopts format=mp4",
       ".mp4", 4},
      {"MPEG-2 DVD, 6000 kbps, 4 MiB",
       "-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=6000:vrc_maxrate=9000:vrc_buf_size=1835:"
       "keyint=15:acodec=mp2:abitrate=224 -vf scale=720:576 -ofps 25 -oac lavc -srate 48000 "
       "-channels 2 -af volume=0 -of mpeg -mpegopts format=dvd",
       ".mpg", 4},
  };
  for (const Case& c : cases) {
    constexpr int kRounds = 3;
    std::vector<double> sized, plain;
    for (int round = 0; round < kRounds; ++round) {
      double length = 0.0, ignored = 0.0;
      // The size-limited run has to come first: it leaves in `length` the position it reached
      // within the limit, and the plain run needs that as its end.
      const double s = Vadu(source, "-ss 0.000000 -endpos " + std::to_string(c.mebibytes) + "mb",
                            c.words, folder + "sized" + c.extension, length);
      char window[96];
      // Both windows start at 0, so the position reached is also the length. A position of 20.48
      // becomes "-endpos 20.480000", and the plain encode covers the same stretch of the source.
      std::snprintf(window, sizeof window, "-ss 0.000000 -endpos %.6f", length);
      const double p = Vadu(source, window, c.words, folder + "plain" + c.extension, ignored);
      // One failed run ends the benchmark, since a -1 among three values could shift the median.
      if (s < 0 || p < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
      }
      sized.push_back(s);
      plain.push_back(p);
    }
    // The middle of three rounds is taken for each side, so one slow run does not decide. Medians
    // of 10.5 s and 10 s print a ratio of 1.050; the target is only printed and does not change
    // the exit code.
    const double s = Median(sized), p = Median(plain);
    std::printf("%-30s size mode %7.3f s   one plain encode %7.3f s   ratio %.3f (target <= 1.10)\n",
                c.name, s, p, s / p);
  }
  return 0;
}
