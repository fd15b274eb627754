// SPDX-License-Identifier: GPL-3.0-or-later
// Stream-copy cuts side by side in one run, on a 2-minute 720p H.264 source with 10-second
// groups of pictures cut into 4 clips that start between key frames:
//   exact cut (seams encoded again) / key-frame cut, and both against a bare ffmpeg doing
//   the same key-frame cut (-ss before -i, -c copy).
// Prints wall times (median of 3 runs) and the ratios; asserts nothing.
//   build/bench/copy_cut_bench [FOLDER]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_run.h"
#include "child_process.h"
#include "copy_cut.h"

namespace {

using namespace quillet;
using bench::Median;
using bench::RunEchoed;
using Clock = std::chrono::steady_clock;

// Wall time of one call of `f`, which has finished all its work when it returns; the steady clock
// keeps a change of the system's time out of the figure.
template <typename F>
double Seconds(F&& f) {
  const auto begun = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - begun).count();
}

// One clip to cut, in seconds of the source.
struct Cut {
  double start;
  double length;
};

}  // namespace

int main(int argc, char** argv) {
  // The process id keeps two runs at once apart, and the final slash matters because file names
  // are appended directly.
  const std::string folder =
      (argc > 1 ? std::string(argv[1]) : std::filesystem::temp_directory_path().string()) +
      "/quillet-copy-cut-bench-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string source = folder + "source.mp4";
  std::printf("making a 120 s 1280x720 H.264 source (10 s groups, B-frames) ...\n");
  // At 25 frames a second, `-g 250` puts a key frame every 10 s, and `-sc_threshold 0` keeps scene
  // changes from adding others, so the cut points below stay between key frames.
  if (RunEchoed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25",
           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "120", "-c:v",
           "libx264", "-preset", "ultrafast", "-bf", "3", "-g", "250", "-sc_threshold", "0",
           "-c:a", "aac", source}) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the source\n");
    return 1;
  }
  // Each start lies 3 s past a key frame (33 is 30 + 3), and the last clip ends with the source:
  // 93 + 27 = 120.
  const Cut cuts[] = {{3.0, 30.0}, {33.0, 30.0}, {63.0, 30.0}, {93.0, 27.0}};
  std::vector<double> exact, keyframe, bare;
  long long encoded = 0, frames = 0;
  // Each round times all three ways in turn, so a slow spell of the machine doesn't fall on one
  // way alone.
  for (int round = 0; round < 3; ++round) {
    for (const tools::CopyCut mode : {tools::CopyCut::kExact, tools::CopyCut::kKeyFrame}) {
      const double t = Seconds([&] {
        // Numbering restarts for each timing, so later cuts reuse the names clip0.mp4 to
        // clip3.mp4.
        int k = 0;
        for (const Cut& c : cuts) {
          tools::CopyCutRequest r;
          r.input = source;
          r.output = folder + "clip" + std::to_string(k++) + ".mp4";
          r.startSeconds = c.start;
          r.lengthSeconds = c.length;
          r.mode = mode;
          const auto result = tools::CutByCopy(r, [](double) {}, [] { return false; });
          if (!result.ok) std::fprintf(stderr, "cut failed: %s\n", result.error.c_str());
          // Counted in the first round only: the totals then stand for 4 clips, not for the 12 of
          // three rounds.
          if (round == 0 && mode == tools::CopyCut::kExact) {
            encoded += result.encodedFrames;
            frames += result.frames;
          }
        }
      });
      (mode == tools::CopyCut::kExact ? exact : keyframe).push_back(t);
    }
    // This time includes starting one ffmpeg process per clip.
    bare.push_back(Seconds([&] {
      int k = 0;
      for (const Cut& c : cuts) {
        RunEchoed({"ffmpeg", "-v", "error", "-y", "-ss", std::to_string(c.start), "-i", source, "-t",
             std::to_string(c.length), "-c", "copy",
             folder + "bare" + std::to_string(k++) + ".mp4"});
      }
    }));
  }
  const double e = Median(exact), k = Median(keyframe), b = Median(bare);
  std::printf("4 clips of 27-30 s, median of 3 runs:\n");
  std::printf("  exact cut       %7.3f s  (%lld of %lld frames encoded again)\n", e, encoded,
              frames);
  std::printf("  key-frame cut   %7.3f s\n", k);
  std::printf("  bare ffmpeg     %7.3f s  (-ss before -i, -c copy)\n", b);
  // Above 1 the first of the pair is the slower: 3 s against 2 s prints 1.50.
  std::printf("  exact / key-frame      %6.2f\n", e / k);
  std::printf("  key-frame / ffmpeg     %6.2f\n", k / b);
  std::printf("  exact / ffmpeg         %6.2f\n", e / b);
  // Removes only this run's own subfolder, not the FOLDER given.
  std::filesystem::remove_all(folder);
  return 0;
}
