// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user meets it: time from the program's start to the window on the
// screen, and peak memory with a 720p video loaded and playing. Prints the figures; asserts
// nothing. Needs a screen (run it under xvfb-run) or QT_QPA_PLATFORM=offscreen.
//   build/bench/window_bench [--hold SECONDS] [--size WIDTHxHEIGHT] [--split]
// --hold keeps the window open with the video loaded, a range marked and the video playing,
// so a screenshot can be taken from outside (import -window root shot.png); --size gives the
// window that size at the screen's top left corner; --split then splits the range into two
// clips and leaves the end-of-job message on the screen.
#include <unistd.h>

#include <QAbstractButton>
#include <QRadioButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_run.h"
#include "window_events.h"
#include "core/database_key.h"
#include "platform/folders.h"
#include "ui/kit/control_id.h"
#include "ui/kit/num_edit.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"

namespace {

using namespace quillet;
using bench::RunEventsUntil;
using bench::RunQuiet;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int holdSeconds = 0;
  bool split = false;
  int width = 0;
  int height = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--hold") == 0) holdSeconds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--split") == 0) split = true;
  }

  // A program folder of our own, so the settings the window writes stay out of the build.
  const std::string folder = platform::TemporaryFolder() + "quillet-window-bench-" +
                             std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder + "out");
  for (const char* file : {"vadu", "vcdimage", "dvdimage", "vplayer.so", "PirexIcons.so",
                           "dsp_data.dll", "help"}) {
    std::filesystem::create_symlink(std::string(QUILLET_RUNTIME_DIR) + file, folder + file);
  }
  const std::string video = folder + "hd 720p.mp4";
  if (RunQuiet({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
           "testsrc2=size=1280x720:rate=30:duration=20", "-f", "lavfi", "-i",
           "sine=frequency=440:duration=20", "-c:v", "libx264", "-preset", "veryfast", "-g",
           "60", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", video}) != 0) {
    return 1;
  }

  // The program's own start from here: the video above is the benchmark's set-up.
  const Clock::time_point start = Clock::now();
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const double appMs = MsSince(start);

  AppSettings settings;
  ProfileTable table;
  if (LoadSettings({folder, platform::TemporaryFolder(), {}}, kDatabaseKey, settings, table) !=
      LoadSettingsResult::kLoaded) {
    std::fprintf(stderr, "cannot load the profile database\n");
    return 1;
  }
  settings.OutputFolder = folder + "out/";
  ui::ProductInfo product;
  product.productName = "Quillet";
  product.makerName = "Quillet Software";
  auto owned = std::make_unique<ui::MainDlg>(ui::MainDlgContext{settings, table, product, "Quillet", "quillet-window-bench", folder,
                      platform::TemporaryFolder()});
  ui::MainDlg& window = *owned;
  if (width > 0 && height > 0) {
    window.move(0, 0);
    window.resize(width, height);
  }
  window.show();
  const bool exposed = QTest::qWaitForWindowExposed(&window, 5000);
  QApplication::processEvents();
  const double shownMs = MsSince(start);
  const long baseKb = StatusKilobytes("VmRSS:");

  const Clock::time_point loadStart = Clock::now();
  window.LoadVideo(video);
  RunEventsUntil([&] { return window.State().m_dDuration > 0; }, 10000);
  const double loadMs = MsSince(loadStart);
  if (!(window.State().m_dDuration > 0)) {
    std::fprintf(stderr, "the video did not load\n");
    return 1;
  }

  // A range as a user marks it, then playback.
  auto click = [&window](int id) { ui::FindControl<QAbstractButton>(&window, id)->click(); };
  window.SetTimelinePosition(2500);
  click(ui::id::kMarkStart);
  window.SetTimelinePosition(7000);
  click(ui::id::kMarkEnd);
  window.SetTimelinePosition(2500);
  click(control::kPlayButton);
  RunEventsUntil([] { return false; }, 3000);
  const long peakKb = StatusKilobytes("VmHWM:");

  std::printf("main window, %s\n", exposed ? "shown on the screen" : "NOT exposed (no screen?)");
  std::printf("  start-up to QApplication          %8.1f ms\n", appMs);
  std::printf("  start-up to window shown          %8.1f ms  (with %d profiles and settings)\n",
              shownMs, settings.ProfileCount);
  std::printf("  open 720p H.264 to ready report   %8.1f ms\n", loadMs);
  std::printf("  resident memory, window shown     %8.1f MiB\n", baseKb / 1024.0);
  std::printf("  peak memory, 720p loaded, playing %8.1f MiB\n", peakKb / 1024.0);
  std::fflush(stdout);

  if (holdSeconds > 0) RunEventsUntil([] { return false; }, holdSeconds * 1000);
  if (split) {
    // The marked range into two copied clips; the end-of-job message stays on the screen
    // until it is closed.
    click(control::kPauseButton);
    ui::FindControl<QRadioButton>(&window, control::kModeClips)->setChecked(true);
    ui::FindControl<ui::CNumEdit>(&window, control::kClipsField)->SetValue(2);
    click(ui::id::kSplit);
  }
  window.Bridge().ClosePlayer();
  owned.reset();  // it saves the settings into the folder as it goes
  std::filesystem::remove_all(folder);
  return 0;
}
