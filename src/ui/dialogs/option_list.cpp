// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/option_list.h"

#include <cstring>

namespace quillet::ui {

void FillComboBox(QComboBox* box, const char (*entries)[kListEntryBytes], int capacity,
                  int selected) {
  box->clear();
  for (int i = 0; i < capacity && entries[i][0] != '\0'; ++i) {
    box->addItem(QString::fromUtf8(entries[i], static_cast<int>(::strnlen(entries[i],
                                                                          kListEntryBytes))));
  }
  box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : -1);
}

}  // namespace quillet::ui
