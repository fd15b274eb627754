// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help: the HTML pages shipped with the program, opened in the desktop's browser. The
// browser is looked up once per run; without one (or when it refuses the page), the page
// opens in a help window of the program's own.
#include <string>

class QWidget;

namespace quillet::ui {

void ShowHelp(const std::string& topicPath);

// The program's own help window, when it is open (for tests); nullptr otherwise.
QWidget* OwnHelpWindow();

// Tests start each case from a run that has not looked for the viewer yet, or from one that
// found none.
void ForgetHelpViewerLookup();
void AssumeNoHelpViewer();

}  // namespace quillet::ui
