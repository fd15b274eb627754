// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/open_dialog.h"

#include <QDialog>
#include <utility>

namespace quillet::ui {

// Connects `finished` before opening and makes closing delete the dialog, so callers must not
// delete it themselves.
void OpenDialog(QDialog* dialog, std::function<void(int result)> finished) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (finished) QObject::connect(dialog, &QDialog::finished, dialog, std::move(finished));
  dialog->open();
}

}  // namespace quillet::ui
