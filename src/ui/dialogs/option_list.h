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

// A profile's list entry as the user reads it: the database's words ("Same as source",
// "High (1500 kbps)", "16:9 (Widescreen)") in the user's language, the numbers and names
// as they are. Each item keeps the database's own text as its data (Qt::UserRole), which is
// what code reads.
QString ShownOptionEntry(std::string_view entry);
void AddOptionEntry(QComboBox* box, std::string_view entry);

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
  AddOptionEntry(box, entry);
  box->setCurrentIndex(0);
}

}  // namespace quillet::ui
