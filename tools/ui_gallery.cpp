// SPDX-License-Identifier: GPL-3.0-or-later
// Developer command: shows every dialog of the program over the shipped profiles and saves a
// picture of each into a folder, for reviewing their look without clicking through them.
//   ui_gallery OUTPUT_FOLDER      (under xvfb-run, or with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QFont>
#include <QDialog>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app_settings.h"
#include "core/database_key.h"
#include "platform/folders.h"
#include "ui/about_box.h"
#include "ui/dialogs/advanced_settings_dialog.h"
#include "ui/dialogs/custom_resolution_dialog.h"
#include "ui/dialogs/file_dialog_ex.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/dialogs/format_visibility_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/dialogs/shutdown_countdown_dialog.h"

namespace {

using namespace quillet;

// Save appends the file name straight to this, so it has to end in a slash; main sets it before
// the first picture.
std::string g_outputFolder;

// Shows the widget and leaves it open, then grabs it into a PNG. Nothing here waits for the user,
// so dialogs can be pictured one after another without running them.
void Save(QWidget* widget, const char* name) {
  widget->show();
  // Layout and painting happen through events, so a grab straight after show() could catch an
  // unfinished window. Each of the 20 passes is given at most 10 ms, roughly 200 ms in total.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  const std::string path = g_outputFolder + name + ".png";
  widget->grab().save(QString::fromStdString(path));
  std::printf("%s\n", path.c_str());
}

// For dialogs that only run modally: takes the picture once the dialog is up, then closes it.
void SaveWhenModal(const char* name) {
  // The timer only fires inside a running event loop, so this is called before exec(). The lambda
  // keeps just the pointer to name, which therefore has to outlive the call; string literals do.
  QTimer::singleShot(400, [name] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      Save(dialog, name);
      dialog->reject();
    }
  });
}

// Turns a profile's short name into its index in the table. With no match it falls back to 0, the
// first profile.
int ProfileIndex(const AppSettings& settings, const ProfileTable& table, const char* shortname) {
  for (int i = 0; i < settings.ProfileCount; ++i) {
    if (std::strcmp(table.ProfileAt(i)->profile_shortname, shortname) == 0) return i;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_gallery OUTPUT_FOLDER\n");
    return 2;
  }
  g_outputFolder = argv[1];
  // Both "out" and "out/" end up as "out/".
  if (g_outputFolder.back() != '/') g_outputFolder += '/';
  std::filesystem::create_directories(g_outputFolder);

  QApplication app(argc, argv);
  QApplication::setFont(QFont("Arial", 9));
  // On Unix, QApplication's constructor adopts the user's locale, so this has to come after it. It
  // keeps the point as decimal separator in C number functions, where some locales would read
  // "1.5" as 1.
  std::setlocale(LC_NUMERIC, "C");
  AppSettings settings;
  ProfileTable table;
  if (LoadSettings({platform::ExecutableFolder(), platform::TemporaryFolder(), {}}, kDatabaseKey,
                   settings, table) != LoadSettingsResult::kLoaded) {
    std::fprintf(stderr, "ui_gallery: cannot read the profile database beside the program\n");
    return 1;
  }

  // The output format is chosen before the dialog is constructed from the settings; the DVD image
  // case below follows the same order.
  settings.OutputFormat = ProfileIndex(settings, table, "generic-mp4");
  ui::AdvancedSettingsDialog plain(false, settings, table);
  Save(&plain, "advanced_settings");
  settings.OutputFormat = ProfileIndex(settings, table, "disc-dvdimg");
  ui::AdvancedSettingsDialog disc(true, settings, table);
  Save(&disc, "advanced_settings_dvd_image");

  ui::CustomResolutionDialog custom("640", "480", "Quillet");
  Save(&custom, "custom_resolution");

  // Changes the loaded table before the dialog is built from it.
  table.ChoiceAt(ProfileIndex(settings, table, "apple-ipod-nano"))->showprofile = 0;
  ui::FormatVisibilityDialog visibility(settings, table, "Quillet");
  Save(&visibility, "output_format_visibility");

  ui::SettingsDialog settingsDialog(settings);
  Save(&settingsDialog, "settings");

  // The callback is empty, so the dialog calling it has no effect.
  ui::ShutdownCountdownDialog countdown([] {}, nullptr, 30, 1000 * 3600);
  Save(&countdown, "shutdown_countdown");

  ui::ProductInfo product;
  product.productName = "Quillet";
  product.productFullName = "Quillet 0.1";
  product.makerName = "Quillet Software";
  product.homepageUrl = "https://quillet.example.org/";
  product.supportMail = "support@quillet.example.org";
  ui::AboutBox about(product);
  Save(&about, "about");

  SaveWhenModal("folder_picker");
  ui::FolderPicker picker("Choose Folder", "Please choose a ouput folder:",
                          QString::fromStdString(platform::HomeFolder()), nullptr);
  // The application's own loop runs while the dialog is up.
  picker.Open([](const std::optional<std::string>&) { QCoreApplication::quit(); });
  // Blocks until the picker's callback quits the loop. The next timer is armed only afterwards, so
  // it cannot find this picker by mistake.
  QApplication::exec();

  SaveWhenModal("open_source_file");
  ui::CFileDialogEx files("Open source file", "Video files (*.mp4 *.avi *.mpg);;All files (*)",
                          platform::HomeFolder(), nullptr);
  files.Open([](const std::vector<std::string>&) { QCoreApplication::quit(); });
  // The earlier quit() ended only the loop then running, so the second dialog needs its own
  // exec().
  QApplication::exec();
  return 0;
}
