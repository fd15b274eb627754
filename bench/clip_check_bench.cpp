// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a written clip back costs, and what finding clean cut points costs:
//   1. a key-frame copy of a 30 s clip of a 1-minute 720p H.264 video, against the check of
//      the clip it wrote (target: at most 5 % of the copy);
//   2. a re-encode of a 10 s clip with x264 (as the MP4 profiles do), against the check of
//      that clip (target: at most 2 %);
//   3. the same key-frame copy from a copy of the source whose every 25th packet is flagged
//      as a key frame (HEVC, so the flags are judged by decoding): the extra time of the
//      judging.
// Prints wall times (median of 3 runs) and the ratios; asserts nothing.
//   build/bench/clip_check_bench [FOLDER]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_run.h"
#include "clip_check.h"
#include "copy_cut.h"
#include "unclean_sources.h"

namespace {

using namespace quillet;
using bench::Median;
using bench::RunEchoed;
using Clock = std::chrono::steady_clock;

template <typename F>
double Seconds(F&& f) {
  const auto begun = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - begun).count();
}

bool Make(const std::string& path, const std::vector<std::string>& codec, const char* size) {
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   std::string("testsrc2=size=") + size + ":rate=25", "-f",
                                   "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
                                   "60"};
  argv.insert(argv.end(), codec.begin(), codec.end());
  argv.insert(argv.end(), {"-c:a", "aac", path});
  return RunEchoed(argv) == 0;
}

double CopyTime(const std::string& source, const std::string& clip) {
  tools::CopyCutRequest request;
  request.input = source;
  request.output = clip;
  request.startSeconds = 15.0;
  request.lengthSeconds = 30.0;
  request.mode = tools::CopyCut::kKeyFrame;
  bool ok = false;
  const double t = Seconds([&] {
    ok = tools::CutByCopy(request, [](double) {}, [] { return false; }).ok;
  });
  if (!ok) std::fprintf(stderr, "the copy of %s failed\n", source.c_str());
  return t;
}

double CheckTime(const std::string& clip) {
  tools::ClipCheck check;
  const double t = Seconds([&] { check = tools::CheckWrittenClip(clip, {}, [] { return false; }); });
  if (!check.ok) std::fprintf(stderr, "%s\n", check.reason.c_str());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder =
      (argc > 1 ? std::string(argv[1]) : std::filesystem::temp_directory_path().string()) +
      "/quillet-clip-check-bench-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string h264 = folder + "source.mp4";
  const std::string hevc = folder + "hevc.mp4";
  const std::string flagged = folder + "hevc flagged.mp4";
  std::printf("making 60 s sources: 1280x720 H.264 (10 s groups), 640x360 HEVC (2 s groups) ...\n");
  std::string error;
  if (!Make(h264, {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "3", "-g", "250",
                   "-sc_threshold", "0"}, "1280x720") ||
      !Make(hevc, {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                   "keyint=50:min-keyint=50:scenecut=0:open-gop=0:log-level=error", "-tag:v",
                   "hvc1"}, "640x360") ||
      !testing::FlagVideoPackets(hevc, flagged, 25, error)) {
    std::fprintf(stderr, "could not make the sources %s\n", error.c_str());
    return 1;
  }
  const std::string copied = folder + "copy.mp4";
  const std::string encoded = folder + "encoded.mp4";
  std::vector<double> copy, copyCheck, encode, encodeCheck, clean, judged;
  for (int round = 0; round < 3; ++round) {
    copy.push_back(CopyTime(h264, copied));
    copyCheck.push_back(CheckTime(copied));
    encode.push_back(Seconds([&] {
      RunEchoed({"ffmpeg", "-v", "error", "-y", "-ss", "15", "-i", h264, "-t", "10", "-c:v",
                 "libx264", "-preset", "veryfast", "-c:a", "aac", encoded});
    }));
    encodeCheck.push_back(CheckTime(encoded));
    clean.push_back(CopyTime(hevc, folder + "hevc clip.mp4"));
    judged.push_back(CopyTime(flagged, folder + "hevc flagged clip.mp4"));
  }
  const double c = Median(copy), cc = Median(copyCheck), e = Median(encode),
               ec = Median(encodeCheck), k = Median(clean), j = Median(judged);
  std::printf("key-frame copy of 30 s (720p H.264): %.3f s, its check %.3f s (%.1f %%)\n", c, cc,
              100.0 * cc / c);
  std::printf("re-encode of 10 s (x264 veryfast):    %.3f s, its check %.3f s (%.1f %%)\n", e, ec,
              100.0 * ec / e);
  std::printf("key-frame copy of 30 s (360p HEVC):  %.3f s; with a flagged picture a second, "
              "judged by decoding: %.3f s (+%.1f %%)\n",
              k, j, 100.0 * (j - k) / k);
  std::filesystem::remove_all(folder);
  return 0;
}
