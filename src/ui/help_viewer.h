#pragma once
// Help: the HTML pages shipped beside the program, opened in the desktop's viewer. The
// viewer is looked up once per run; without one, help stays silent.
#include <string>

namespace quillet::ui {

void ShowHelp(const std::string& topicPath);

// Tests start each case from a run that has not looked for the viewer yet.
void ForgetHelpViewerLookup();

}  // namespace quillet::ui
