// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/splitter_app.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <ostream>
#include <string>

#include "app/app_names.h"
#include "app/branding.h"
#include "app/instance_channel.h"
#include "app/startup.h"
#include "app/translations.h"
#include "core/paths.h"
#include "platform/component_registration.h"
#include "platform/instance_lock.h"
#include "platform/private_folder.h"
#include "ui/kit/message_box.h"
#include "ui/main_dlg.h"

namespace quillet {
namespace {

// A box before the window, on which the start ends: it is the program's only window, so the
// application's own loop runs until the box is closed.
void TellBeforeEnding(const std::string& text, ui::BoxIcon icon) {
  bool closed = false;
  ui::OpenMessageBox({nullptr, text, DisplayName(), ui::BoxButtons::kOk, icon},
                     [&closed](ui::BoxAnswer) {
                       closed = true;
                       QCoreApplication::quit();
                     });
  // Answered at once (by a test's hook): there is nothing to wait for.
  if (!closed) QCoreApplication::exec();
}

}  // namespace

StartupPaths ProgramStartupPaths() {
  const ProgramLayout layout = ProgramLayoutHere();
  return {{layout.dataFolder, GetTempFolder(), layout.settingsFolder}, GetSystemFolder(),
          layout.toolFolder, {}};
}

int RunSplitterApp(const StartupPaths& paths, std::ostream& out, std::ostream& err,
                   const std::function<void(ui::MainDlg&)>& beforeRun) {
  LoadAppNames(paths.where.moduleFolder);
  // Before the first box: every text the user sees is in the desktop's language.
  const Translations translations(QLocale::system(), paths.where.moduleFolder);

  // Held for the whole run, which ends with this function.
  InstanceLock instanceLock;
  const std::string lockPath = InstanceLockPath(AppName(), paths.where.tempFolder);
  const InstanceLock::Result lock = instanceLock.Acquire(lockPath);
  if (lock == InstanceLock::Result::kHeldElsewhere) {
    // Files for the running copy go to it; a plain second start is refused as before.
    if (!paths.filesToOpen.empty() &&
        HandFilesToRunningCopy(InstanceSocketPath(lockPath), paths.filesToOpen)) {
      return 0;
    }
    TellBeforeEnding(QCoreApplication::translate("SplitterApp", kAlreadyRunningText).toStdString(),
                     ui::BoxIcon::kNone);
    return 0;
  }
  if (lock == InstanceLock::Result::kUnavailable) {
    err << DisplayName() << ": cannot make the lock file that keeps a second copy from "
        << "starting; running without it.\n";
  }

  if (!IsWindowsMajor6()) {
    for (const char* component : kMediaComponents) {
      RegisterComponent(paths.systemFolder + "/" + component);
    }
  }

  // Working files (the plain database copy, decode scripts, jobs' folders) go to the user's
  // private folder, never to the shared one: there others could read or replace them.
  SettingsLocation where = paths.where;
  std::string privateProblem;
  const std::string privateFolder =
      platform::PrivateFolder(paths.where.tempFolder, &privateProblem);
  if (privateFolder.empty()) {
    TellBeforeEnding(privateProblem, ui::BoxIcon::kExclamation);
    return 1;
  }
  where.tempFolder = privateFolder;

  std::string problem;
  const int loaded = RunStartup(where, out, err, &problem);
  if (loaded != 0) {
    TellBeforeEnding(problem, ui::BoxIcon::kExclamation);
    return loaded;
  }

  const std::string& toolFolder =
      paths.toolFolder.empty() ? paths.where.moduleFolder : paths.toolFolder;
  ui::MainDlg window({TheAppSettings(), TheProfileTable(), CurrentBranding(), DisplayName(),
                      SharedMemoryName(), toolFolder, where.tempFolder,
                      paths.where.moduleFolder, paths.where.settingsFolder});
  std::unique_ptr<InstanceChannel> channel;
  if (lock == InstanceLock::Result::kAcquired) {
    channel = std::make_unique<InstanceChannel>(
        InstanceSocketPath(lockPath),
        [&window](const std::vector<std::string>& files) { window.OpenFilesFromOutside(files); });
  }
  if (beforeRun) beforeRun(window);
  // A normal window, not a modal one: the desktop treats it as the program's main window.
  // Its end ends the application's own loop.
  QObject::connect(&window, &QDialog::finished, QCoreApplication::instance(),
                   &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  if (!paths.filesToOpen.empty()) {
    const std::vector<std::string> files = paths.filesToOpen;
    QTimer::singleShot(0, &window, [&window, files] { window.OpenFilesFromOutside(files); });
  }
  QCoreApplication::exec();
  return 0;
}

}  // namespace quillet
