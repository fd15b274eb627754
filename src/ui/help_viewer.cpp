#include "ui/help_viewer.h"

#include <QStandardPaths>
#include <QUrl>

#include "ui/kit/url_opener.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

enum class Lookup { kNotYet, kFound, kMissing };
Lookup g_viewerLookup = Lookup::kNotYet;

}  // namespace

void ShowHelp(const std::string& topicPath) {
  if (g_viewerLookup == Lookup::kNotYet) {
    g_viewerLookup =
        QStandardPaths::findExecutable("xdg-open").isEmpty() ? Lookup::kMissing : Lookup::kFound;
  }
  if (g_viewerLookup == Lookup::kMissing) return;
  OpenUrl(QUrl::fromLocalFile(FromStd(topicPath)), nullptr);
}

void ForgetHelpViewerLookup() { g_viewerLookup = Lookup::kNotYet; }

}  // namespace quillet::ui
