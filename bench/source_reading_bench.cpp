// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a source's facts costs, in this process against an ffprobe run, on a
// 10-minute 720p H.264/AAC file: the facts alone (every clip's tool and the command line
// read them), the key frames' times, and every picture's time (what a plan is made from).
// Prints wall times (median of 5 runs); asserts nothing.
//   build/bench/source_reading_bench [FOLDER]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_run.h"
#include "media/media_probe.h"

namespace {

using namespace quillet;
using bench::Median;
using bench::RunEchoed;
using Clock = std::chrono::steady_clock;

using Reader = std::function<bool(const std::string&, unsigned, media::MediaFacts&, std::string&)>;

double MedianSeconds(const Reader& read, const std::string& path, unsigned detail) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    media::MediaFacts facts;
    std::string error;
    const auto begun = Clock::now();
    if (!read(path, detail, facts, error)) std::fprintf(stderr, "not read: %s\n", error.c_str());
    runs.push_back(std::chrono::duration<double>(Clock::now() - begun).count());
  }
  return Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder =
      (argc > 1 ? std::string(argv[1]) : std::filesystem::temp_directory_path().string()) +
      "/quillet-source-reading-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "source.mp4";
  if (RunEchoed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc2=size=1280x720:rate=25", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=48000", "-t", "600", "-c:v", "libx264",
                 "-preset", "ultrafast", "-g", "50", "-c:a", "aac", path}) != 0) {
    std::fprintf(stderr, "cannot make the source\n");
    return 1;
  }
  const Reader here = [](const std::string& p, unsigned d, media::MediaFacts& f, std::string& e) {
    return media::ProbeMedia(p, d, f, e);
  };
  const Reader ffprobe = [](const std::string& p, unsigned d, media::MediaFacts& f,
                            std::string& e) { return media::ProbeWithFfprobe(p, d, f, e); };
  const struct {
    const char* name;
    unsigned detail;
  } readings[] = {{"facts", media::kProbeBasic},
                  {"key frames", media::kProbeKeyFrames},
                  {"every picture", media::kProbeFrameTimes}};
  for (const auto& reading : readings) {
    const double a = MedianSeconds(here, path, reading.detail);
    const double b = MedianSeconds(ffprobe, path, reading.detail);
    std::printf("%-14s here %8.3f s   ffprobe %8.3f s   (%.1fx)\n", reading.name, a, b, b / a);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
