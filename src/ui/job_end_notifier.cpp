// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/job_end_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace quillet::ui {
namespace {

class DBusNotifier : public JobEndNotifier {
 public:
  explicit DBusNotifier(QString applicationName) : applicationName_(std::move(applicationName)) {}

  void Notify(const QString& summary, const QString& body) override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Name, no notification to replace, the program's icon by name, the texts, no actions,
    // no hints, the server's own timeout.
    call << applicationName_ << 0u << QStringLiteral("video-x-generic") << summary << body
         << QStringList() << QVariantMap() << -1;
    // The window does not wait for a server that may be slow or absent.
    call.setDelayedReply(false);
    bus.send(call);
  }

 private:
  QString applicationName_;
};

}  // namespace

std::unique_ptr<JobEndNotifier> DesktopNotifier(const QString& applicationName) {
  return std::make_unique<DBusNotifier>(applicationName);
}

}  // namespace quillet::ui
