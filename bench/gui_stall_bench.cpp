// SPDX-License-Identifier: GPL-3.0-or-later
// How long the window's own thread stalls while a job runs: the longest gap between the
// ticks of a 5 ms timer from Split to the job's end, for a 4-clip re-encode with two tools
// at once and with one. Prints the figures (the aim is under 50 ms); asserts nothing. Needs
// a screen (run it under xvfb-run) or QT_QPA_PLATFORM=offscreen.
//   build/bench/gui_stall_bench [--hold-job]
// --hold-job leaves the end's box unanswered for a second, so a screenshot of the window at
// work can be taken from outside (import -window root shot.png) while the job runs.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_run.h"
#include "window_events.h"
#include "core/database_key.h"
#include "platform/folders.h"
#include "ui/kit/control_id.h"
#include "ui/kit/message_box.h"
#include "ui/kit/num_edit.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"

namespace {

using namespace quillet;
using bench::RunEventsUntil;
using bench::RunQuiet;

}  // namespace

int main(int argc, char** argv) {
  bool holdJob = false;
  for (int i = 1; i < argc; ++i) holdJob = holdJob || std::strcmp(argv[i], "--hold-job") == 0;
  const std::string folder =
      platform::TemporaryFolder() + "quillet-stall-bench-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder + "out");
  for (const char* file :
       {"vadu", "vcdimage", "dvdimage", "vplayer.so", "PirexIcons.so", "dsp_data.dll"}) {
    std::filesystem::create_symlink(std::string(QUILLET_RUNTIME_DIR) + file, folder + file);
  }
  const std::string video = folder + "source.mp4";
  if (RunQuiet({"ffmpeg",
           "-nostdin",
           "-v",
           "error",
           "-y",
           "-f",
           "lavfi",
           "-i",
           "testsrc2=size=640x360:rate=25:duration=20",
           "-f",
           "lavfi",
           "-i",
           "sine=frequency=440:duration=20",
           "-c:v",
           "libx264",
           "-preset",
           "veryfast",
           "-g",
           "50",
           "-pix_fmt",
           "yuv420p",
           "-c:a",
           "aac",
           "-shortest",
           video}) != 0) {
    return 1;
  }

  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  AppSettings settings;
  ProfileTable table;
  if (LoadSettings({folder, platform::TemporaryFolder(), {}}, kDatabaseKey, settings, table) !=
      LoadSettingsResult::kLoaded) {
    std::fprintf(stderr, "cannot load the profile database\n");
    return 1;
  }
  for (int i = 0; i < settings.ProfileCount; ++i) {
    if (std::strcmp(table.ProfileAt(i)->profile_shortname, "generic-mp4-h264") == 0) {
      settings.OutputFormat = i;
    }
  }
  settings.OutputFolder = folder + "out/";
  // The end's box answers itself; held a second with --hold-job, the loop still running.
  ui::SetMessageBoxHook([holdJob](const ui::MessageBoxRequest&) {
    if (holdJob) RunEventsUntil([] { return false; }, 1000);
    return ui::BoxAnswer::kOk;
  });
  ui::ProductInfo product;
  product.productName = "Quillet";
  product.makerName = "Quillet Software";
  auto window = std::make_unique<ui::MainDlg>(ui::MainDlgContext{
      settings, table, product, "Quillet", "quillet-stall-bench-" + std::to_string(getpid()),
      folder, platform::TemporaryFolder()});
  window->show();
  window->LoadVideo(video);
  RunEventsUntil([&] { return window->State().m_dDuration > 0 && !window->Bridge().IsWaiting(); },
                 10000);
  if (!(window->State().m_dDuration > 0)) {
    std::fprintf(stderr, "the video did not load\n");
    return 1;
  }
  ui::FindControl<QRadioButton>(window.get(), control::kModeClips)->setChecked(true);
  ui::FindControl<ui::CNumEdit>(window.get(), control::kClipsField)->SetValue(4);

  int status = 0;
  for (int tools : {2, 1}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder + "out")) {
      std::filesystem::remove(entry.path());
    }
    settings.ParallelClips = tools;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    bool ended = false;
    QTimer ticker;
    ticker.setInterval(5);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
      ++ticks;
    });
    QEventLoop untilEnd;
    const auto connection = QObject::connect(window.get(), &ui::MainDlg::jobFinished, [&] {
      ended = true;
      untilEnd.quit();
    });
    clock.start();
    ticker.start();
    ui::FindControl<QAbstractButton>(window.get(), ui::id::kSplit)->click();
    // A window that runs the job inside the click has ended it by now.
    if (!ended) untilEnd.exec();
    ticker.stop();
    QObject::disconnect(connection);
    const qint64 took = clock.elapsed();
    longest = std::max(longest, took - last);
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "out")) {
      clips += entry.is_regular_file();
    }
    std::printf("%d tool%s at once: job %lld ms, %d clips, %d ticks, longest gap %lld ms\n", tools,
                tools == 1 ? "" : "s", static_cast<long long>(took), clips, ticks,
                static_cast<long long>(longest));
    if (clips != 4) status = 1;
  }
  ui::SetMessageBoxHook({});
  window.reset();
  std::filesystem::remove_all(folder);
  return status;
}
