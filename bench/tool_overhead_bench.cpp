// SPDX-License-Identifier: GPL-3.0-or-later
// Our encoder tool against a bare ffmpeg doing the same cut, side by side in one run:
//   (a) stream copy of a 2-minute 720p source into 4 clips,
//   (b) one re-encoding profile.
// Prints the wall times and the overhead ratio; asserts nothing.
//   build/bench/tool_overhead_bench
#include <sys/stat.h>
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
#include "engine/message_pump.h"
#include "protocol/shared_map.h"
#include "engine/tool_runner.h"
#include "platform/folders.h"
#include "quiet_window.h"
#include "vadu_options.h"

namespace {

using namespace quillet;
using bench::Median;
using bench::RunEchoed;
using Clock = std::chrono::steady_clock;

// Both values are in seconds, and the second is a length, not an end: {30, 30} covers 30 s to 60
// s.
struct Cut {
  double start;
  double length;
};

// Makes the same list of cuts in two ways, through the tool runner or by calling ffmpeg directly,
// and times each as a whole. One region, one pipe and one runner serve all the tool runs, so the
// runs must follow one another.
class Bench {
 public:
  // The runner is given the member `folder_`, as the parameter has already been moved from.
  explicit Bench(std::string folder)
      : folder_(std::move(folder)), pump_(pipe_), runner_(window_, pump_, folder_) {
    region_ = "quillet-overhead-" + std::to_string(getpid());
    map_.Open(region_);
    // The handle has to be in the block before the first launch; it stays valid for the later runs
    // because the pipe lives as long as this object.
    map_.Block()->hwndNotify = pipe_.ToolHandle();
  }

  // Seconds for our tool to make every cut with `templateText`.
  double Ours(const std::string& source, const std::string& templateText,
              const std::vector<Cut>& cuts, const std::string& extension) {
    // The time covers the whole list, with each launch and each wait in it, since the cost of
    // starting the tool is part of what is compared.
    const auto begin = Clock::now();
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      // The block is shared by all cuts, so the range fields are set again before each launch.
      map_.Block()->rangeLength = 1e6;
      map_.Block()->rangePosition = 0;
      char window[128];
      // The spaces at both ends keep the window apart from the quoted source and the template. The
      // cut {30, 30} gives " -ss 30.0 -endpos 30.0 "; anything finer than a tenth of a second
      // would be rounded.
      std::snprintf(window, sizeof window, " -ss %.1f -endpos %.1f ", cuts[i].start, cuts[i].length);
      const std::string line = " -sfm " + region_ + " \"" + EscapeQuoted(source) + "\"" + window +
                               templateText + " -o \"" + folder_ + "ours" + std::to_string(i) +
                               extension + "\"";
      if (!runner_.LaunchTool(VADU_PATH, line)) return -1;
      runner_.WaitForTool(50);
      // Read only after the wait, when the run's result is in the block.
      if (map_.Block()->resultCode != 0) {
        std::fprintf(stderr, "vadu failed; see %s\n", runner_.LastLogPath().c_str());
        return -1;
      }
    }
    return std::chrono::duration<double>(Clock::now() - begin).count();
  }

  // Seconds for ffmpeg alone, given the same options our tool would give it.
  double Bare(const std::string& source, const std::string& templateText,
              const std::vector<Cut>& cuts, const std::string& extension) {
    // The template is translated once, before the clock starts, so ffmpeg's time does not include
    // our parsing.
    tools::EncodePlan plan;
    std::string error;
    if (!tools::TranslateTemplate(SplitCommandLine(templateText), plan, error)) {
      std::fprintf(stderr, "template refused: %s\n", error.c_str());
      return -1;
    }
    const auto begin = Clock::now();
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      // With -ss ahead of -i, ffmpeg seeks in the input instead of decoding and dropping
      // everything before the start. The -t value is a length, like the second number of a cut.
      std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                    "-y", "-ss", std::to_string(cuts[i].start), "-i", source,
                                    "-t", std::to_string(cuts[i].length)};
      // These options must stand after the input and before the output name, because ffmpeg
      // applies options to the file that follows them.
      const auto output = plan.OutputArguments(false);
      argv.insert(argv.end(), output.begin(), output.end());
      // The names differ from those of our tool (bare0.mp4 beside ours0.mp4), so neither side
      // writes over the other's clips; -y lets later rounds replace them.
      argv.push_back(folder_ + "bare" + std::to_string(i) + extension);
      if (RunEchoed(argv) != 0) return -1;
    }
    return std::chrono::duration<double>(Clock::now() - begin).count();
  }

 private:
  std::string folder_;
  bench::QuietWindow window_;
  MessagePipe pipe_;
  MessagePump pump_;
  ToolRunner runner_;
  SharedMap map_;
  std::string region_;
};

void Compare(Bench& bench, const char* name, const std::string& source,
             const std::string& templateText, const std::vector<Cut>& cuts,
             const std::string& extension, double target) {
  // Alternating which runs first keeps a warm cache or a busy moment from favouring one.
  constexpr int kRounds = 5;
  std::vector<double> ours, bare;
  // Rounds 0, 2 and 4 run ffmpeg first and rounds 1 and 3 run our tool first. Each round adds one
  // value to both lists.
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) bare.push_back(bench.Bare(source, templateText, cuts, extension));
    ours.push_back(bench.Ours(source, templateText, cuts, extension));
    if (round % 2 == 1) bare.push_back(bench.Bare(source, templateText, cuts, extension));
  }
  // The ratio is taken between the two medians, not round by round. Medians of 2.1 s and 2.0 s
  // print 1.050, which is 5 % more than ffmpeg alone.
  const double o = Median(ours), b = Median(bare);
  std::printf("%-34s ours %7.3f s   ffmpeg %7.3f s   ratio %.3f (target <= %.2f)\n", name, o, b,
              o / b, target);
}

}  // namespace

int main() {
  const std::string folder = platform::TemporaryFolder() + "quillet-overhead-bench/";
  // The folder must exist before the source is made and before the clips of either side are
  // written.
  std::filesystem::create_directories(folder);
  const std::string source = folder + "source-720p-120s.mp4";
  if (!std::filesystem::exists(source)) {
    std::printf("making a 2-minute 720p H.264/AAC source (once) ...\n");
    if (RunEchoed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25",
             "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "120", "-c:v",
             "libx264", "-preset", "ultrafast", "-g", "50", "-c:a", "aac", source}) != 0) {
      return 1;
    }
  }
  Bench bench(folder);
  // The four cuts lie end to end and cover the whole 120 s source. Copying needs little work per
  // clip, so the cost of four launches weighs heavily here.
  Compare(bench, "(a) stream copy, 4 clips of 30 s", source,
          "-ovc copy -oac copy -of lavf -lavfopts format=mp4",
          {{0, 30}, {30, 30}, {60, 30}, {90, 30}}, ".mp4", 1.10);
  // A single cut from 40 s to 60 s, so both sides have to seek before they encode.
  Compare(bench, "(b) re-encode MPEG-4 640x360, 20 s", source,
          "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:vqmin=3:keyint=250:acodec=aac:"
          "abitrate=128 -vf scale=640:360 -oac lavc -srate 44100 -channels 2 -of lavf "
          "-lavfopts format=mp4",
          {{40, 20}}, ".mp4", 1.03);
  std::filesystem::remove_all(folder);
  return 0;
}
