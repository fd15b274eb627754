// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fills a drop-down list from one of a profile's option lists: the entries in order up to
// the first empty one or the list's capacity, then the stored index selected (an index that
// names no entry leaves the list without a selection).
#include <QComboBox>
#include <QString>
#include <string_view>

#include "core/output_profile.h"

namespace quillet::ui {

void FillComboBox(QComboBox* box, const char (*entries)[kListEntryBytes], int capacity,
                  int selected);

template <std::size_t N>
void FillComboBox(QComboBox* box, const TextList<N>& list, int selected) {
  FillComboBox(box, list, static_cast<int>(N), selected);
}

// One entry only: the list entry at `index` (empty text when there is none), selected.
template <std::size_t N>
void FillSingleEntry(QComboBox* box, const TextList<N>& list, int index) {
  const std::string_view entry = ListEntry(list, index);
  box->clear();
  box->addItem(QString::fromUtf8(entry.data(), static_cast<int>(entry.size())));
  box->setCurrentIndex(0);
}

}  // namespace quillet::ui
