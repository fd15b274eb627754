// SPDX-License-Identifier: GPL-3.0-or-later
// How long the timeline's strip takes on a long 1080p file: to its first picture, to all its
// pictures, to the sound's peaks, and to read it back from the cache. The file is made by
// copying one 10 s piece of 1080p H.264 with AAC sound over and over (the default is two
// hours); a file of your own can be given instead.
//   timeline_strip_bench [MINUTES | FILE]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "media/strip_cache.h"
#include "media/timeline_strip.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

std::string MakeLongFile(const std::string& folder, int minutes) {
  const std::string piece = folder + "/piece.mp4";
  const std::string list = folder + "/pieces.txt";
  const std::string whole = folder + "/long.mp4";
  if (!Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
            "testsrc2=s=1920x1080:r=25:d=10", "-f", "lavfi", "-i", "sine=f=440:d=10", "-c:v",
            "libx264", "-preset", "veryfast", "-g", "50", "-c:a", "aac", "-shortest", piece})) {
    return {};
  }
  std::ofstream out(list);
  for (int i = 0; i < minutes * 6; ++i) out << "file '" << piece << "'\n";
  out.close();
  if (!Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "concat", "-safe", "0", "-i", list,
            "-c", "copy", whole})) {
    return {};
  }
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = "/tmp/quillet-strip-bench-XXXXXX";
  if (!mkdtemp(folder.data())) return 1;
  std::string path;
  int minutes = 120;
  if (argc > 1 && std::atoi(argv[1]) > 0) {
    minutes = std::atoi(argv[1]);
  } else if (argc > 1) {
    path = argv[1];
  }
  if (path.empty()) {
    std::printf("making a %d-minute 1080p file...\n", minutes);
    path = MakeLongFile(folder, minutes);
    if (path.empty()) {
      std::fprintf(stderr, "ffmpeg could not make the file\n");
      return 1;
    }
  }

  quillet::media::StripRequest request;
  request.path = path;
  const Clock::time_point start = Clock::now();
  double first = -1.0;
  double lastPicture = 0.0;
  request.pictureMade = [&](int index, const quillet::media::StripPicture&) {
    if (index == 0) first = Since(start);
    lastPicture = Since(start);
  };
  const quillet::media::StripResult result = quillet::media::MakeTimelineStrip(request);
  const double whole = Since(start);
  if (!result.ok) {
    std::fprintf(stderr, "no strip: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("file: %s (%.0f s)\n", path.c_str(), result.strip.durationSeconds);
  std::printf("first picture     %8.3f s\n", first);
  std::printf("all %3zu pictures   %8.3f s\n", result.strip.pictures.size(), lastPicture);
  std::printf("sound, %4zu peaks  %8.3f s\n", result.strip.soundPeaks.size(), whole - lastPicture);
  std::printf("whole strip       %8.3f s\n", whole);

  const quillet::media::StripCache cache(folder + "/cache");
  Clock::time_point at = Clock::now();
  cache.Store(request, result.strip);
  std::printf("cache store       %8.3f s\n", Since(at));
  at = Clock::now();
  const bool found = cache.Find(request).has_value();
  std::printf("cache find        %8.3f s (%s)\n", Since(at), found ? "found" : "NOT FOUND");
  Run({"rm", "-rf", folder});
  return found ? 0 : 1;
}
