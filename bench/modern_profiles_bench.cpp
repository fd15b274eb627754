// SPDX-License-Identifier: GPL-3.0-or-later
// Each modern profile (short name "modern-...") on a 20 s 1080p source: our encoder tool
// against a bare ffmpeg given the very same output options, side by side in one run, and the
// speed presets the profiles use with the reason. Asserts nothing.
//   build/bench/modern_profiles_bench [ROUNDS] [NAME-PART]
// ROUNDS (default 1) runs of each, alternating which goes first (an even number puts each first
// equally often: on a shared machine the second of two runs is often the slower); NAME-PART
// picks the profiles whose short name holds it. A second line per profile does the same for a
// clip of half a second: the difference there is our fixed cost per clip, measured where the
// encode itself (whose time moves by several per cent from run to run on a shared machine) is
// small.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_run.h"
#include "child_process.h"
#include "core/app_settings.h"
#include "core/database_key.h"
#include "core/profile_database.h"
#include "engine/command_builder.h"
#include "engine/command_line.h"
#include "media/media_probe.h"
#include "engine/message_pump.h"
#include "engine/tool_runner.h"
#include "protocol/shared_map.h"
#include "platform/folders.h"
#include "quiet_window.h"
#include "source_fit.h"
#include "vadu_options.h"
#include "vadu_request.h"

namespace {

using namespace quillet;
using bench::Median;
using bench::RunEchoed;
using Clock = std::chrono::steady_clock;

// Processor seconds (user and system) of every finished child and grandchild so far: on a
// shared machine these move far less than wall time with the others' load.
double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
  double wall = -1;
  double cpu = -1;
};

constexpr double kLength = 20.0;
constexpr double kShortLength = 0.5;

class Bench {
 public:
  explicit Bench(std::string folder)
      : folder_(std::move(folder)), pump_(pipe_), runner_(window_, pump_, folder_) {
    region_ = "quillet-modern-bench-" + std::to_string(getpid());
    map_.Open(region_);
    map_.Block()->hwndNotify = pipe_.ToolHandle();
  }
  const std::string& Region() const { return region_; }

  // Our tool running the whole command line (with its probes and its ffmpeg).
  Timing Ours(const std::string& commandLine) {
    map_.Block()->rangeLength = 1e6;
    map_.Block()->rangePosition = 0;
    const double cpu = ChildCpuSeconds();
    const auto begin = Clock::now();
    if (!runner_.LaunchTool(VADU_PATH, commandLine)) return {};
    runner_.WaitForTool(50);
    if (map_.Block()->resultCode != 0) {
      std::fprintf(stderr, "vadu failed; see %s\n", runner_.LastLogPath().c_str());
      return {};
    }
    return {std::chrono::duration<double>(Clock::now() - begin).count(), ChildCpuSeconds() - cpu};
  }

  // ffmpeg alone with the options our tool gives it for the same line.
  Timing Bare(const std::string& commandLine, const std::string& output, double length) {
    tools::VaduRequest request;
    tools::EncodePlan plan;
    std::string error;
    if (!tools::ParseRequest(SplitCommandLine(commandLine), request, error) ||
        !tools::TranslateTemplate(request.templateWords, plan, error)) {
      std::fprintf(stderr, "refused: %s\n", error.c_str());
      return {};
    }
    media::MediaFacts facts;
    std::string notes;
    if (!media::ProbeMedia(request.input, media::kProbeBasic, facts, error) ||
        !tools::FitPlanToSource(facts, plan, notes, error)) {
      std::fprintf(stderr, "source: %s\n", error.c_str());
      return {};
    }
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                  "-y", "-i", request.input, "-t", std::to_string(length)};
    const auto args = plan.OutputArguments(false);
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(output);
    const double cpu = ChildCpuSeconds();
    const auto begin = Clock::now();
    if (RunEchoed(argv) != 0) return {};
    return {std::chrono::duration<double>(Clock::now() - begin).count(), ChildCpuSeconds() - cpu};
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

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string only = argc > 2 ? argv[2] : "";
  const std::string folder = platform::TemporaryFolder() + "quillet-modern-bench/";
  std::filesystem::create_directories(folder);
  const std::string source = folder + "source-1080p-20s.mp4";
  if (!std::filesystem::exists(source)) {
    std::printf("making a 20 s 1080p H.264/AAC source (once) ...\n");
    if (RunEchoed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=1920x1080:rate=25", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000", "-t", "20", "-c:v", "libx264", "-preset",
             "ultrafast", "-g", "50", "-c:a", "aac", source}) != 0) {
      return 1;
    }
  }
  AppSettings settings;
  ProfileTable table;
  const auto decoded =
      DecodeProfileDatabase(QUILLET_RUNTIME_DIR, folder, kDatabaseKey, settings.ProfileNames, table);
  if (decoded.result != ScrambleResult::kDone) {
    std::fprintf(stderr, "cannot read the profile database in %s\n", QUILLET_RUNTIME_DIR);
    return 1;
  }
  settings.ProfileCount = static_cast<int>(settings.ProfileNames.size());
  SourceFacts facts;
  facts.durationSeconds = kLength;
  facts.videoWidth = 1920;
  facts.videoHeight = 1080;
  facts.frameRate = 25;

  std::printf("speed presets: x264 medium (its own default); x265 fast (about twice medium's "
              "speed for a few per cent more bits); SVT-AV1 8 (0-6 are archive speeds, far "
              "slower than real time at 1080p); VP9 cpu-used 4 with deadline good (the file-"
              "encode range its authors suggest)\n");
  std::printf("%d round(s) each, medians of wall time and of processor time (user + system of "
              "the tool, its probes and ffmpeg), default choices of each profile\n",
              rounds);
  Bench bench(folder);
  for (int i = 0; i < settings.ProfileCount; ++i) {
    const OutputProfile& profile = *table.ProfileAt(i);
    const std::string shortname = profile.profile_shortname;
    if (shortname.rfind("modern-", 0) != 0) continue;
    if (!only.empty() && shortname.find(only) == std::string::npos) continue;
    ProfileChoice& choice = table.NewChoice(i);
    EncoderCommandBuilder builder({profile, choice, 1, 8, source, facts, bench.Region(), folder});
    const std::string bareOutput = folder + "bare" + profile.file_extname;
    const auto compare = [&](double length) {
      ClipJob clip;
      clip.startSeconds = 0;
      clip.lengthSeconds = length;
      clip.outputPath = folder + "ours" + profile.file_extname;
      const std::string line = builder.BuildCommandLine(clip, kSplitOneBlock);
      std::vector<double> oursWall, bareWall, oursCpu, bareCpu;
      const auto add = [](const Timing& t, std::vector<double>& wall, std::vector<double>& cpu) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
      };
      for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) add(bench.Bare(line, bareOutput, length), bareWall, bareCpu);
        add(bench.Ours(line), oursWall, oursCpu);
        if (round % 2 == 1) add(bench.Bare(line, bareOutput, length), bareWall, bareCpu);
      }
      const double ow = Median(oursWall), bw = Median(bareWall);
      const double oc = Median(oursCpu), bc = Median(bareCpu);
      if (length == kLength) {
        std::printf("%-34s wall: ours %7.2f s ffmpeg %7.2f s ratio %.3f | cpu: ours %7.2f s "
                    "ffmpeg %7.2f s ratio %.3f (target <= 1.03)\n",
                    profile.name, ow, bw, bw > 0 ? ow / bw : 0.0, oc, bc, bc > 0 ? oc / bc : 0.0);
      } else {
        std::printf("%-34s 0.5 s clip: ours %5.2f s ffmpeg %5.2f s, fixed cost per clip %.2f s "
                    "wall, %.2f s cpu\n",
                    "", ow, bw, ow - bw, oc - bc);
      }
      std::fflush(stdout);
    };
    compare(kLength);
    compare(kShortLength);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
