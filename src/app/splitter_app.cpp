#include "app/splitter_app.h"

#include <ostream>

#include "app/app_names.h"
#include "app/branding.h"
#include "app/startup.h"
#include "core/paths.h"
#include "platform/component_registration.h"
#include "platform/instance_lock.h"
#include "ui/kit/message_box.h"
#include "ui/main_dlg.h"

namespace quillet {

StartupPaths ProgramStartupPaths() { return {ProgramLocation(), GetSystemFolder()}; }

int RunSplitterApp(const StartupPaths& paths, std::ostream& out, std::ostream& err,
                   const std::function<void(ui::MainDlg&)>& beforeRun) {
  LoadAppNames(paths.where.moduleFolder);

  // Held for the whole run, which ends with this function.
  InstanceLock instanceLock;
  const InstanceLock::Result lock =
      instanceLock.Acquire(InstanceLockPath(AppName(), paths.where.tempFolder));
  if (lock == InstanceLock::Result::kHeldElsewhere) {
    ui::ShowOkBox(nullptr, kAlreadyRunningText, DisplayName());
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

  std::string problem;
  const int loaded = RunStartup(paths.where, out, err, &problem);
  if (loaded != 0) {
    ui::ShowOkBox(nullptr, problem, DisplayName(), ui::BoxIcon::kExclamation);
    return loaded;
  }

  ui::MainDlg window({TheAppSettings(), TheProfileTable(), CurrentBranding(), DisplayName(),
                      SharedMemoryName(), paths.where.moduleFolder, paths.where.tempFolder});
  if (beforeRun) beforeRun(window);
  window.exec();
  return 0;
}

}  // namespace quillet
