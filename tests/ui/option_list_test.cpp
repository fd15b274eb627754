// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/option_list.h"

#include <QComboBox>
#include <cstring>

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

// Checks how fixed-size text lists fill a combo box: the entries replace what the box held, up to
// the first empty one or the list's capacity, and a stored index outside them selects nothing.
TEST(OptionListTest, FillsUpToFirstEmptyEntryAndSelectsStoredIndex) {
  TextList<8> list{};
  std::strcpy(list[0], "High");
  std::strcpy(list[1], "Normal");
  std::strcpy(list[3], "after a gap");  // never shown: the list ends at entry 2

  struct Case {
    int stored;
    int expected;
  };
  // Two entries are shown, so 2 is already one past the end and gives -1, like -1 and 99.
  for (const Case c : {Case{1, 1}, Case{0, 0}, Case{2, -1}, Case{-1, -1}, Case{99, -1}}) {
    QComboBox box;
    box.addItem("stale");
    FillComboBox(&box, list, c.stored);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), "Normal");
    EXPECT_EQ(box.currentIndex(), c.expected) << "stored " << c.stored;
  }
}

TEST(OptionListTest, FullListStopsAtCapacityAndSingleEntryTakesItsIndex) {
  TextList<2> full{};
  std::strcpy(full[0], "PAL");
  // This is the last entry, so a search for a NUL would run past the array.
  std::memset(full[1], 'x', kListEntryBytes);  // no terminating NUL inside the entry
  QComboBox box;
  FillComboBox(&box, full, 1);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(1).size(), static_cast<int>(kListEntryBytes));

  FillSingleEntry(&box, full, 0);
  ASSERT_EQ(box.count(), 1);
  EXPECT_EQ(box.currentText(), "PAL");
  FillSingleEntry(&box, full, 5);
  EXPECT_EQ(box.currentText(), "");
}

}  // namespace
}  // namespace quillet::ui
