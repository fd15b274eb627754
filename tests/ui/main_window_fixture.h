// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window over the shipped profile database, in a program folder of its own:
// the build's tools, player and icons linked in, settings written only there.
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database_key.h"
#include "ui/job_control_ids.h"
#include "player/player_window.h"
#include "temp_folder.h"
#include "ui/kit/color_slider.h"
#include "ui/kit/control_id.h"
#include "ui/kit/num_edit.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"
#include "ui/output_settings_panel.h"
#include "ui_test_support.h"

namespace quillet::testing {

// Keeps the notifications the window sends instead of asking the session bus.
struct RecordingNotifier : ui::JobEndNotifier {
  void Notify(const QString& summary, const QString& body) override {
    notices.push_back((summary + " | " + body).toStdString());
  }
  std::vector<std::string> notices;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"vadu", "vcdimage", "dvdimage", "clipjoin", "vplayer.so", "PirexIcons.so",
                             "TemoIcons.so", "dsp_data.dll"}) {
      ASSERT_EQ(::symlink((std::string(QUILLET_RUNTIME_DIR) + file).c_str(),
                          module.File(file).c_str()),
                0);
    }
    LoadFreshSettings();
    settings.OutputFolder = out.path();
    OpenWindow();
  }

  void TearDown() override {
    CancelModalWatchers();
    window.reset();
    QApplication::processEvents();
  }

  void LoadFreshSettings() {
    settings = AppSettings{};
    table = ProfileTable{};
    ASSERT_EQ(LoadSettings({module.path(), temp.path(), {}}, kDatabaseKey, settings, table),
              LoadSettingsResult::kLoaded);
  }

  void OpenWindow(const std::string& makerName = "Quillet Software") {
    static int counter = 0;
    ui::ProductInfo product;
    product.productName = "Quillet";
    product.makerName = makerName;
    product.homepageUrl = "https://quillet.example.org/";
    product.videoFileFilter = "Video files (*.mp4 *.avi);;All files (*)";
    window = std::make_unique<ui::MainDlg>(ui::MainDlgContext{
        settings, table, product, "Test Splitter",
        "quillet-window-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter),
        module.path(), temp.path(), {}, {}, notifier});
    window->show();
    QApplication::processEvents();
  }

  template <typename T = QWidget>
  T* Control(int id) {
    T* control = ui::FindControl<T>(window.get(), id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
  }

  std::string Text(int id) {
    QWidget* widget = Control(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      return button->text().toStdString();
    }
    return {};
  }

  void Click(int id) { Control<QAbstractButton>(id)->click(); }

  // Split, then the event loop until the job's end has arrived: the job runs on a thread of
  // its own, and every press that starts one ends in its end.
  // Split is not taken while a video still opens: the press waits for its end, as a user's
  // would after seeing the video.
  void SplitAndWait(int timeoutMs = 120000) {
    EXPECT_TRUE(WaitFor([this] { return !window->Bridge().IsWaiting(); }, 10000));
    QSignalSpy ended(window.get(), &ui::MainDlg::jobFinished);
    Click(ui::id::kSplit);
    if (ended.count() == 0) {
      EXPECT_TRUE(ended.wait(timeoutMs)) << "the job never ended";
    }
  }

  int ProfileIndex(const char* shortname) {
    for (int i = 0; i < settings.ProfileCount; ++i) {
      if (std::strcmp(table.ProfileAt(i)->profile_shortname, shortname) == 0) return i;
    }
    ADD_FAILURE() << "no profile " << shortname;
    return -1;
  }

  // Picks a list entry the way a user does: the list changes, then tells the window.
  void Pick(int listId, int entry) {
    auto* list = Control<QComboBox>(listId);
    list->setCurrentIndex(entry);
    emit list->activated(entry);
    QApplication::processEvents();
  }

  static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    return testing::WaitFor(condition, milliseconds);
  }

  // The format list's entry of a profile (its first, under "Recently used" once picked).
  int EntryOf(int profileIndex) {
    return Control<QComboBox>(control::kOutputFormatList)
        ->findData(profileIndex, ui::kFormatListProfileRole);
  }
  // The profile the format list's selection names; -1 for none.
  int SelectedProfile() {
    auto* formats = Control<QComboBox>(control::kOutputFormatList);
    const int entry = formats->currentIndex();
    return entry < 0 ? -1 : formats->itemData(entry, ui::kFormatListProfileRole).toInt();
  }
  // Entries that name a profile, each profile counted once.
  int ProfileEntries() {
    auto* formats = Control<QComboBox>(control::kOutputFormatList);
    std::set<int> profiles;
    for (int entry = 0; entry < formats->count(); ++entry) {
      const int index = formats->itemData(entry, ui::kFormatListProfileRole).toInt();
      if (index >= 0) profiles.insert(index);
    }
    return static_cast<int>(profiles.size());
  }
  void PickProfile(const char* shortname) {
    Pick(control::kOutputFormatList, EntryOf(ProfileIndex(shortname)));
  }

  // Opens `path` through the Open button and the file dialog.
  void OpenThroughDialog(const std::string& path) {
    WhenModalOpens([path](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      files->selectFile(QString::fromStdString(path));
      dialog->accept();  // QFileDialog's own accept, reached through QDialog
    });
    Click(ui::id::kOpen);
    EXPECT_TRUE(WaitForModalWatchers()) << "no file dialog opened";
  }

  ui::ColorSlider* Timeline() { return Control<ui::ColorSlider>(control::kTimeline); }

  // A drag of the thumb to `position` and the release, as the slider reports them.
  void DragThumbTo(int position) {
    ui::ColorSlider* slider = Timeline();
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    QApplication::processEvents();
  }
  void ReleaseThumb() {
    Timeline()->setSliderDown(false);
    QApplication::processEvents();
  }

  TempFolder module;
  TempFolder temp;
  TempFolder out;
  AppSettings settings;
  ProfileTable table;
  MessageBoxRecorder boxes;
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::unique_ptr<ui::MainDlg> window;
};

}  // namespace quillet::testing
