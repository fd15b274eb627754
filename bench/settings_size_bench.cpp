// SPDX-License-Identifier: GPL-3.0-or-later
// settings_size_bench [MEGABYTES]
// Loads and saves a settings file of the given size (30 MB unless told) and prints the
// times. Old settings files collect sections of profiles no longer shipped and keys other
// versions wrote; loading and saving must stay linear in the file's size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_settings.h"
#include "core/database_key.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// This process's processor time: on a busy machine the wall clock says more about the
// others than about us.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  using namespace quillet;
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 30.0;
  char pattern[] = "/tmp/quillet-settings-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string folder = std::string(pattern) + "/";
  std::filesystem::copy_file(std::string(QUILLET_RUNTIME_DIR) + "dsp_data.dll",
                             folder + "dsp_data.dll");

  // Sections in the shape the program writes, most of them for profiles it no longer knows.
  std::string text = "[main]\nOutputFolder=/tmp/clips/\nSplitMode=1\nSplitNum=3\n";
  const char* keys[] = {"showprofile", "video_quality", "video_codec", "video_size",
                        "video_frame", "video_aspect", "video_letterbox", "video_tvtype",
                        "audio_quality", "audio_codec", "audio_sample", "custom_width",
                        "custom_height"};
  for (int n = 0; text.size() < megabytes * 1048576.0; ++n) {
    text += "[Old profile " + std::to_string(n) + "]\n";
    for (const char* key : keys) text += std::string(key) + "=" + std::to_string(n % 7) + "\n";
  }
  const std::string settingsPath = folder + kSettingsFileName;
  std::ofstream(settingsPath, std::ios::binary) << text;

  AppSettings settings;
  ProfileTable table;
  auto start = Clock::now();
  double cpu = CpuSeconds();
  const LoadSettingsResult loaded =
      LoadSettings({folder, folder, {}}, kDatabaseKey, settings, table);
  const double loadSeconds = Since(start);
  const double loadCpu = CpuSeconds() - cpu;

  start = Clock::now();
  cpu = CpuSeconds();
  const bool saved = SaveSettings(settings, table, settingsPath);
  const double saveSeconds = Since(start);
  const double saveCpu = CpuSeconds() - cpu;

  // A profile switch in the window stores the choices and saves once.
  WindowChoices choices;
  choices.outputFolder = settings.OutputFolder;
  choices.discLabel = settings.DiscLabel;
  choices.split.mode = 1;
  choices.split.clips = 3;
  choices.split.seconds = 600;
  choices.split.megabytes = 740;
  settings.OutputFormat = 1;
  start = Clock::now();
  cpu = CpuSeconds();
  const bool switched = SaveWindowChoices(choices, settings, table, settingsPath);
  const double switchSeconds = Since(start);
  const double switchCpu = CpuSeconds() - cpu;

  std::printf("settings file: %.1f MB, %d profiles\n",
              static_cast<double>(std::filesystem::file_size(settingsPath)) / 1048576.0,
              settings.ProfileCount);
  std::printf("load:            %.3f s (processor %.3f s)%s\n", loadSeconds, loadCpu,
              loaded == LoadSettingsResult::kLoaded ? "" : " FAILED");
  std::printf("save:            %.3f s (processor %.3f s)%s\n", saveSeconds, saveCpu,
              saved ? "" : " FAILED");
  std::printf("profile switch:  %.3f s (processor %.3f s)%s\n", switchSeconds, switchCpu,
              switched ? "" : " FAILED");
  std::filesystem::remove_all(folder);
  return loaded == LoadSettingsResult::kLoaded && saved && switched ? 0 : 1;
}
