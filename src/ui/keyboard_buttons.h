// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A focused button is pressed by Space and Return, as everywhere on the desktop, although the
// window's own keys take Space (play) wherever the video or the timeline has the focus.
class QWidget;

namespace quillet::ui {

// For every push button, check box and radio button under `root` when it is called.
void LetFocusedButtonsTakeTheirKeys(QWidget* root);

}  // namespace quillet::ui
