// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up loading and one settings save, with the shipped profile database.
//   build/bench/startup_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_settings.h"
#include "core/database_key.h"
#include "core/profile_database.h"

namespace {

using namespace quillet;

// A program folder with the shipped database and a settings file that has a section for
// every profile slot, as after long use.
struct Fixture {
  std::string module;
  std::string temp;

  Fixture() {
    // mkdtemp replaces the X letters in place, so it is given the string's own writable buffer.
    // The slash is added afterwards because file names are appended directly to `module`.
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          std::string("/quillet-bench-XXXXXX");
    module = std::string(::mkdtemp(pattern.data())) + "/";
    temp = module + "tmp/";
    std::filesystem::create_directory(temp);
    std::filesystem::copy_file(QUILLET_RUNTIME_DIR + std::string(kDatabaseFileName),
                               module + kDatabaseFileName);

    AppSettings settings;
    ProfileTable table;
    // Loaded while the new folder has no settings file yet, to learn the profile names that the
    // sections below must carry.
    LoadSettings(Where(), kDatabaseKey, settings, table);
    std::ofstream file(module + kSettingsFileName);
    file << "[main]\nOutputFolder=/home/user/Videos/Clips/\nSplitMode=2\n";
    // Fills every slot: with 40 known profiles, slot 39 takes its real name and slot 40 becomes
    // "Retired profile 40".
    for (int i = 0; i < kMaxProfiles; ++i) {
      const std::string name = i < settings.ProfileCount ? settings.ProfileNames[i]
                                                         : "Retired profile " + std::to_string(i);
      file << "[" << name << "]\nshowprofile=1\nvideo_quality=1\nvideo_size=2\n"
           << "video_frame=1\nvideo_aspect=0\nvideo_letterbox=1\naudio_quality=1\n";
    }
  }
  // The temporary folder lies inside `module` and goes with it.
  ~Fixture() { std::filesystem::remove_all(module); }
  SettingsLocation Where() const { return {module, temp, {}}; }
};

// Built on the first call and shared by both benchmarks. The save benchmark therefore rewrites the
// very file that the load benchmark reads; loading is registered first and normally runs first.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_StartupLoad(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  int profiles = 0;
  // The settings and the table are made anew in each pass, so no load starts from the result of
  // the one before.
  for (auto _ : state) {
    AppSettings settings;
    ProfileTable table;
    LoadSettings(fixture.Where(), kDatabaseKey, settings, table);
    profiles = settings.ProfileCount;
    benchmark::DoNotOptimize(table);
  }
  state.counters["profiles"] = profiles;
}
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond);

// The load before the loop is not timed; the loop measures the saves alone.
void BM_SaveSettings(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  AppSettings settings;
  ProfileTable table;
  LoadSettings(fixture.Where(), kDatabaseKey, settings, table);
  const std::string path = fixture.module + kSettingsFileName;
  for (auto _ : state) {
    // Changes one value before each save, so that no pass writes the same settings as the last.
    ++settings.split.clips;
    benchmark::DoNotOptimize(SaveSettings(settings, table, path));
  }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
