// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop session ends its programs with SIGTERM (SIGHUP when the terminal goes, SIGINT on
// Ctrl+C). The signal only wakes the event loop; `onSignal` then runs there, where the
// window may stop its job and leave.
#include <functional>

class QObject;

namespace quillet {

void OnTerminationSignals(QObject* context, std::function<void()> onSignal);

}  // namespace quillet
