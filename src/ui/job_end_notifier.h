// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells a user who is away from the window that a job has ended: a desktop notification.
#include <QString>
#include <memory>

namespace quillet::ui {

class JobEndNotifier {
 public:
  virtual ~JobEndNotifier() = default;
  virtual void Notify(const QString& summary, const QString& body) = 0;
};

// The desktop's notification service (org.freedesktop.Notifications on the session bus),
// asked without waiting for its answer; a session without a bus or without the service
// shows nothing.
std::unique_ptr<JobEndNotifier> DesktopNotifier(const QString& applicationName);

}  // namespace quillet::ui
