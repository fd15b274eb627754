// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up: one running copy per application name, the media components on
// systems that want them, and the main window run until the user leaves.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/command_line_file.h"
#include "app/instance_channel.h"
#include "app/splitter_app.h"
#include "core/database_key.h"
#include "core/profile_database.h"
#include "platform/instance_lock.h"
#include "platform/system_version.h"
#include "temp_folder.h"
#include "ui/kit/control_id.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"
#include "ui/queue_list.h"
#include "ui_test_support.h"

namespace quillet::testing {
namespace {

// Starts the program inside the test through RunSplitterApp, on temporary folders, and checks what
// is left: the exit code, the message boxes, the loaded libraries and the files. SetUp lays out a
// module folder with app.ini and the database, and a system folder with two fake components; Run
// passes these on and blocks until the window closes. Tests therefore act on the window from a
// timer set in `beforeRun`. An earlier copy is played by a held InstanceLock, and a second start
// by a thread that hands its files over the socket.
bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD returns a handle only if the library is already loaded. That handle still counts
  // as a reference, so it is closed again, or the check itself would keep the library in memory.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

class SplitterAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This name goes into the lock path and the box captions, so the tests below have to use the
    // same "Test Splitter".
    module.Write("app.ini", "[main]\nAppName=Test Splitter\n");
    std::filesystem::create_symlink(std::string(QUILLET_RUNTIME_DIR) + "dsp_data.dll",
                                    module.File("dsp_data.dll"));
    // Copies, so that each test sees libraries no other test has loaded.
    std::filesystem::copy_file(FAKE_COMPONENT_OK, system.File("ZorbRM.so"));
    std::filesystem::copy_file(FAKE_COMPONENT_FAILING, system.File("ZorbQT.so"));
  }
  // The override outlives the test object, so it is cleared even for tests that did not set it or
  // that stopped early.
  void TearDown() override { platform::OverrideSystemMajorVersion(std::nullopt); }

  // Returns the program's exit code. An empty `file` means that none was named. `beforeRun` is not
  // called when the start is refused, which is how tests see that no window ran.
  int Run(const std::function<void(ui::MainDlg&)>& beforeRun, const std::string& file = {}) {
    std::string folder = system.path();
    folder.pop_back();
    std::vector<std::string> files;
    if (!file.empty()) files.push_back(file);
    return RunSplitterApp({{module.path(), temp.path(), {}}, folder, {}, files}, out, err,
                          beforeRun);
  }

  // Runs the window's events until a message box was shown, for at most ten seconds.
  void WaitForABox() {
    // Running out of time is not reported here; the caller's check on the number of boxes fails
    // instead. A box recorded earlier ends the wait at once.
    QElapsedTimer clock;
    clock.start();
    while (boxes.boxes.empty() && clock.elapsed() < 10000) QApplication::processEvents();
  }

  // A file the window refuses as too small, so its message names the file that arrived.
  std::string TinyFile() { return temp.Write("tiny.mp4", "too small"); }
  static std::string RefusedText(const std::string& path) {
    return "    Failed to load the file: " + path + "\n\n    Unsupported  file!\n";
  }

  // Presses Exit as soon as the window runs.
  static void ExitAtOnce(ui::MainDlg& window) {
    // The timer fires only when events are handled, so Exit is pressed inside the window's loop
    // and not before there is one to leave.
    QTimer::singleShot(0, &window, [&window] {
      ui::FindControl<QAbstractButton>(&window, ui::id::kExit)->click();
    });
  }

  TempFolder module;
  // The lock path is built from this folder, so a test cannot be refused because of a copy that
  // uses another one.
  TempFolder temp;
  TempFolder system;
  std::ostringstream out;
  std::ostringstream err;
  // Has to be in place before Run, since a refused start shows its box at once.
  MessageBoxRecorder boxes;
};

TEST_F(SplitterAppTest, RunsTheWindowUntilExitAndRegistersComponentsOffVersionSix) {
  platform::OverrideSystemMajorVersion(5);
  std::string title;
  // The title is read in here because the window exists only while Run does.
  EXPECT_EQ(Run([&title](ui::MainDlg& window) {
              title = window.windowTitle().toStdString();
              ExitAtOnce(window);
            }),
            0);
  EXPECT_EQ(title, "Quillet");
  // A component that fails to register neither stops the start nor shows a box.
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(std::filesystem::exists(module.File("savedata.dll")));
  // The component whose registration failed was let go; the other one stays.
  EXPECT_TRUE(IsLoaded(system.File("ZorbRM.so")));
  EXPECT_FALSE(IsLoaded(system.File("ZorbQT.so")));
}

TEST_F(SplitterAppTest, VersionSixLoadsNoComponent) {
  platform::OverrideSystemMajorVersion(6);
  EXPECT_EQ(Run(ExitAtOnce), 0);
  // Only this component tells the versions apart: the failing one ends up unloaded on version 5 as
  // well.
  EXPECT_FALSE(IsLoaded(system.File("ZorbRM.so")));
}

TEST_F(SplitterAppTest, SecondCopyIsRefusedAndLeavesTheFirstAlone) {
  // The test holds the lock itself for its whole length, as a running copy would.
  InstanceLock first;
  ASSERT_EQ(first.Acquire(InstanceLockPath("Test Splitter", temp.path())),
            InstanceLock::Result::kAcquired);
  bool windowRan = false;
  EXPECT_EQ(Run([&windowRan](ui::MainDlg& window) {
              windowRan = true;
              // Should a window run by mistake, this closes it, so the test fails instead of
              // hanging.
              ExitAtOnce(window);
            }),
            0);
  EXPECT_FALSE(windowRan);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The program had already launched! ");
  EXPECT_EQ(boxes.boxes[0].caption, "Test Splitter");
  // There is no window yet that could own the box.
  EXPECT_EQ(boxes.boxes[0].owner, nullptr);
  // A full run leaves this file behind, so its absence shows that the refusal came earlier.
  EXPECT_FALSE(std::filesystem::exists(module.File("savedata.dll")));
}

TEST_F(SplitterAppTest, StartUpRefusalsShowABoxThatSaysWhatAndWhere) {
  const std::string database = module.File("dsp_data.dll");
  const std::string shipped = ReadWholeFile(std::string(QUILLET_RUNTIME_DIR) + "dsp_data.dll");
  std::string flipped = shipped;
  // XOR with 0x7F changes a byte whatever its value. The length stays the same, so here the damage
  // has to be found in the content, unlike in the truncated case.
  for (std::size_t at : {700u, 701u, 9000u}) flipped[at] = static_cast<char>(flipped[at] ^ 0x7F);
  struct Case {
    const char* what;
    std::string scrambled;  // empty: the database is a folder, which cannot be read
    const char* reason;
  };
  const Case cases[] = {
      {"unreadable", "", "cannot be read"},
      {"truncated", shipped.substr(0, shipped.size() / 3), "damaged"},
      {"bytes flipped", flipped, "damaged"},
  };
  for (const Case& c : cases) {
    // On the first pass this removes the link and not its target. Without it, writing the damaged
    // bytes would go through the link into the shipped database.
    std::filesystem::remove_all(database);
    if (c.scrambled.empty()) {
      std::filesystem::create_directory(database);
    } else {
      module.Write("dsp_data.dll", c.scrambled);
    }
    // The recorder spans all cases, so earlier boxes would spoil the count of one.
    boxes.boxes.clear();
    bool windowRan = false;
    // An unusable database ends with 1, while a start refused because of a running copy ends with
    // 0.
    EXPECT_EQ(Run([&windowRan](ui::MainDlg&) { windowRan = true; }), 1) << c.what;
    EXPECT_FALSE(windowRan);
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_NE(boxes.boxes[0].text.find(c.reason), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find(database), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "Test Splitter");
  }
}

TEST_F(SplitterAppTest, OpensTheFileNamedOnTheCommandLine) {
  const std::string file = TinyFile();
  EXPECT_EQ(Run(
                [this](ui::MainDlg& window) {
                  QTimer::singleShot(0, &window, [this, &window] {
                    // Exit waits for the box, or the window could close before it has tried the
                    // file.
                    WaitForABox();
                    ui::FindControl<QAbstractButton>(&window, ui::id::kExit)->click();
                  });
                },
                file),
            0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, RefusedText(file));
}

TEST_F(SplitterAppTest, ASecondStartHandsItsFileToTheRunningWindow) {
  const std::string file = TinyFile();
  // Both sides work out the socket from the application name and folder alone, so a second start
  // finds it without being told.
  const std::string socket = InstanceSocketPath(InstanceLockPath("Test Splitter", temp.path()));
  bool handed = false;
  std::thread second;
  EXPECT_EQ(Run([&](ui::MainDlg& window) {
              QTimer::singleShot(0, &window, [&] {
                // The second start runs beside the first, as another process would.
                second = std::thread([&] { handed = HandFileToRunningCopy(socket, file); });
                // Events run before the join, so that the window can take the file while the other
                // thread waits for it. The join then makes sure that `handed` is written before it
                // is read after Run.
                WaitForABox();
                second.join();
                ui::FindControl<QAbstractButton>(&window, ui::id::kExit)->click();
              });
            }),
            0);
  EXPECT_TRUE(handed);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, RefusedText(file));
  // The door closes with the window.
  EXPECT_FALSE(std::filesystem::exists(socket));
  // With no copy listening the call returns false, so the caller knows that nobody took the file.
  EXPECT_FALSE(HandFileToRunningCopy(socket, file));
}

TEST_F(SplitterAppTest, ASecondStartHandsSeveralFilesToTheRunningWindowsQueue) {
  const std::string first = TinyFile();
  const std::string second = temp.Write("second.mp4", "too small as well");
  const std::string socket = InstanceSocketPath(InstanceLockPath("Test Splitter", temp.path()));
  bool handed = false;
  std::vector<std::string> queued;
  std::thread start;
  EXPECT_EQ(
      Run([&](ui::MainDlg& window) {
        QTimer::singleShot(0, &window, [&] {
          start = std::thread([&] { handed = HandFilesToRunningCopy(socket, {first, second}); });
          WaitForABox();
          start.join();
          auto* queue = window.findChild<ui::QueueList*>();
          // A missing queue leaves `queued` empty, which fails the comparison below instead of
          // crashing here. The paths are copied out because the queue goes away with the window.
          for (int i = 0; queue != nullptr && i < queue->Count(); ++i) {
            queued.push_back(queue->At(i).job.sourcePath);
          }
          ui::FindControl<QAbstractButton>(&window, ui::id::kExit)->click();
        });
      }),
      0);
  EXPECT_TRUE(handed);
  EXPECT_EQ(queued, (std::vector<std::string>{first, second}));
  // The first opens, as one handed file does.
  ASSERT_GE(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, RefusedText(first));
}

TEST(CommandLineFilesTest, EveryFileNamedIsTakenAbsoluteAndOptionsAreSkipped) {
  // Relative names are resolved against the current folder, so the expected paths are built from
  // it.
  const std::string here = QDir::current().absolutePath().toStdString();
  struct Case {
    QStringList arguments;
    std::vector<std::string> files;
  };
  // The first argument is the program's own name and is left out. A file URL becomes a plain path
  // with %20 turned into a space, and "./f/../g.mp4" is folded to g.mp4 in the current folder.
  const Case cases[] = {
      {{"quillet"}, {}},
      {{"quillet", "a.mp4", "/videos/b.mp4"}, {here + "/a.mp4", "/videos/b.mp4"}},
      {{"quillet", "--verbose", "file:///videos/c%20d.mp4"}, {"/videos/c d.mp4"}},
      // After "--" a name that looks like an option is a file.
      {{"quillet", "-x", "--", "-x", "./f/../g.mp4"}, {here + "/-x", here + "/g.mp4"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilesFromArguments(c.arguments), c.files) << c.arguments.join(' ').toStdString();
  }
}

TEST_F(SplitterAppTest, ASecondStartWithAFileButNoDoorIsRefusedAsBefore) {
  // Only the lock is held and nothing listens on the socket, so the file cannot be handed over and
  // the start falls back to the usual refusal.
  InstanceLock first;
  ASSERT_EQ(first.Acquire(InstanceLockPath("Test Splitter", temp.path())),
            InstanceLock::Result::kAcquired);
  EXPECT_EQ(Run([](ui::MainDlg&) { ADD_FAILURE() << "a second window ran"; }, TinyFile()), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The program had already launched! ");
}

}  // namespace
}  // namespace quillet::testing
