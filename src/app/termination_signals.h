#pragma once
// A desktop session ends its programs with SIGTERM (SIGHUP when the terminal goes, SIGINT on
// Ctrl+C); the window then leaves as its close box makes it leave, settings saved.
class QWidget;

namespace quillet {

void CloseOnTerminationSignals(QWidget* window);

}  // namespace quillet
