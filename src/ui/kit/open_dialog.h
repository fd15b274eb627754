// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens a dialog without a loop of its own: the caller returns at once and what follows the
// dialog runs when it closes.
#include <functional>

class QDialog;

namespace quillet::ui {

// Takes `dialog` (made with new), opens it modal to its parent window and deletes it once it
// has closed. `finished`, when given, runs with its result (QDialog::Accepted or Rejected)
// while the dialog can still be read.
void OpenDialog(QDialog* dialog, std::function<void(int result)> finished = {});

}  // namespace quillet::ui
