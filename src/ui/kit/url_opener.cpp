// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/url_opener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <string>
#include <utility>

namespace quillet::ui {
namespace {

// Hands an address to xdg-open and reports failure in two stages: what is known by the time the
// process has started comes back as false with a reason, and a bad exit goes to failedLater. A
// hook, when set, takes the call before any check. It lives in a function-local static, built on
// first use and shared without a lock.
UrlOpener& Hook() {
  static UrlOpener hook;
  return hook;
}

}  // namespace

void SetUrlOpenerHook(UrlOpener hook) { Hook() = std::move(hook); }

bool OpenUrl(const QUrl& url, std::string* reason, OpenFailed failedLater) {
  // The hook is not given failedLater, so only its return value and reason can tell of a failure.
  if (Hook()) return Hook()(url, reason);
  if (url.isEmpty() || !url.isValid()) {
    if (reason != nullptr)
      *reason = QCoreApplication::translate("UrlOpener", "The address is not valid.").toStdString();
    return false;
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    if (reason != nullptr)
      *reason = QCoreApplication::translate(
                    "UrlOpener", "No program to open it is installed (xdg-open is missing).")
                    .toStdString();
    return false;
  }
  // Watched, not detached: xdg-open ends with an error when it finds no program for the
  // address, and only its exit status tells. Never deleted while it runs: deleting a QProcess
  // would kill the browser that xdg-open may be waiting for.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, failedLater](int exitCode, QProcess::ExitStatus status) {
                     // Deferred, because the process is still emitting this signal.
                     process->deleteLater();
                     // A crash counts as a failure whatever the exit code says.
                     if (!failedLater || (status == QProcess::NormalExit && exitCode == 0)) return;
                     failedLater(
                         exitCode == 3
                             ? QCoreApplication::translate(
                                   "UrlOpener", "No application is installed that opens it.")
                                   .toStdString()
                             : QCoreApplication::translate(
                                   "UrlOpener",
                                   "The desktop could not open it (xdg-open ended with %1).")
                                   .arg(exitCode)
                                   .toStdString());
                   });
  process->start();
  // Blocks the caller for up to two seconds, so that a failed start can still be returned as
  // false.
  if (!process->waitForStarted(2000)) {
    if (reason != nullptr) *reason = process->errorString().toStdString();
    // A process that failed to start does not emit finished, so the handler above would not delete
    // it.
    delete process;
    return false;
  }
  return true;
}

}  // namespace quillet::ui
