// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_viewer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

#include "ui/kit/url_opener.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

enum class Lookup { kNotYet, kFound, kMissing };
Lookup g_viewerLookup = Lookup::kNotYet;
QPointer<QTextBrowser> g_helpWindow;

// One help window for the whole run, brought back to the front when asked again.
void ShowOwnHelp(const QUrl& page) {
  if (g_helpWindow == nullptr) {
    g_helpWindow = new QTextBrowser;
    g_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    g_helpWindow->setWindowTitle(QCoreApplication::translate("HelpViewer", "Help"));
    // Links to other pages stay inside; addresses on the web go to whatever can open them.
    g_helpWindow->setOpenExternalLinks(true);
    g_helpWindow->resize(760, 560);
  }
  g_helpWindow->setSource(page);
  g_helpWindow->show();
  g_helpWindow->raise();
  g_helpWindow->activateWindow();
}

}  // namespace

void ShowHelp(const std::string& topicPath) {
  if (g_viewerLookup == Lookup::kNotYet) {
    g_viewerLookup =
        QStandardPaths::findExecutable("xdg-open").isEmpty() ? Lookup::kMissing : Lookup::kFound;
  }
  const QUrl page = QUrl::fromLocalFile(FromStd(topicPath));
  // Where the desktop finds nothing to show the pages with, the program's own window does.
  if (g_viewerLookup == Lookup::kFound &&
      OpenUrl(page, nullptr, [page](const std::string&) { ShowOwnHelp(page); })) {
    return;
  }
  ShowOwnHelp(page);
}

QWidget* OwnHelpWindow() { return g_helpWindow.data(); }

void ForgetHelpViewerLookup() { g_viewerLookup = Lookup::kNotYet; }

void AssumeNoHelpViewer() { g_viewerLookup = Lookup::kMissing; }

}  // namespace quillet::ui
