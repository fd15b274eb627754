// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/format_visibility_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/maker_groups.h"
#include "ui/kit/control_id.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

// Drives the show/hide dialog with real clicks and key presses, then checks which flags end up in
// the profile table. The fixture fills the table, opens the dialog on it and finds the tree; a
// test then toggles boxes by their text, presses a dialog button and reads the result back from
// the table. Groups and profiles share one tree, so a text passed to the helpers must match
// exactly one item. Open has to run before any helper that touches the dialog or the tree.
constexpr char kNothingTicked[] = "\n   You must select one output format at least.\n\n";

struct Profile {
  const char* name;
  // In these tests "apple-ipod" puts a profile under Apple, while "mpeg4" belongs to no group and
  // gets no box.
  const char* shortName;
  // Copied into showprofile, so an entry that leaves it out starts ticked.
  int shown = 1;
};

// Generic, disc, two Apple profiles and a Sony one, in the database's usual order.
const std::initializer_list<Profile> kUsual = {
    {"AVI", "generic-avi"},        {"MP4", "generic-mp4"},         {"DVD", "disc-dvd"},
    {"iPod", "apple-ipod"},        {"iPhone", "apple-iphone"},     {"PSP", "sony-psp"},
};

class FormatVisibilityTest : public ::testing::Test {
 protected:
  // Table indexes follow the list from 0, and current is such an index, or -1 for none. A second
  // call replaces the dialog and the tree, so items fetched before it must not be used afterwards.
  void Open(std::initializer_list<Profile> profiles, int current = 0) {
    int i = 0;
    for (const Profile& p : profiles) {
      OutputProfile& profile = table.NewProfile(i);
      std::strcpy(profile.name, p.name);
      std::strcpy(profile.profile_shortname, p.shortName);
      table.NewChoice(i).showprofile = p.shown;
      ++i;
    }
    settings.OutputFormat = current;
    dialog = std::make_unique<FormatVisibilityDialog>(settings, table, "Quillet Display");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    tree = FindControl<QTreeWidget>(dialog.get(), kFormatTreeId);
    ASSERT_NE(tree, nullptr);
  }

  // Returns a value, so it can only use EXPECT, not ASSERT. With no match value(0) gives null, and
  // the callers use the pointer at once: pass only texts the tree holds.
  QTreeWidgetItem* Item(const char* text) const {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << text;
    return found.value(0);
  }
  bool Ticked(const char* text) const { return Item(text)->checkState(0) == Qt::Checked; }

  // A real mouse click on the item's check indicator, where the view's delegate looks for it.
  void ClickBox(const char* text) {
    QTreeWidgetItem* item = Item(text);
    // An item inside a collapsed group has an empty rectangle, which would leave no box to click.
    if (item->parent()) item->parent()->setExpanded(true);
    tree->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    // The style works out the indicator's place from these features and the text, so they have to
    // describe the item as it is drawn.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    option.checkState = item->checkState(0);
    const QRect box =
        tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    // Read before the click, so that a click landing beside the box fails here and not in a later,
    // more puzzling check.
    const bool before = Ticked(text);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_NE(Ticked(text), before) << "the click missed the box of " << text;
  }
  void PressSpaceOn(const char* text) {
    tree->setFocus();
    // The view sends Space to its current item, so no mouse position is involved.
    tree->setCurrentItem(Item(text));
    QTest::keyClick(tree, Qt::Key_Space);
  }
  void Press(QDialogButtonBox::StandardButton which) {
    dialog->findChild<QDialogButtonBox*>()->button(which)->click();
  }
  // Reads the table and not the boxes, which lets a test tell a changed tick from a stored one.
  std::vector<int> Flags(int count) const {
    std::vector<int> flags;
    for (int i = 0; i < count; ++i) flags.push_back(table.ChoiceAt(i)->showprofile);
    return flags;
  }

  AppSettings settings;
  ProfileTable table;
  // Declared after settings and table, so it is destroyed before them.
  std::unique_ptr<FormatVisibilityDialog> dialog;
  QTreeWidget* tree = nullptr;
};

TEST_F(FormatVisibilityTest, OpensWithEveryGroupAndTheShownFlags) {
  Open({{"AVI", "generic-avi"}, {"iPod", "apple-ipod", 0}, {"iPhone", "apple-iphone"}});
  EXPECT_EQ(dialog->windowTitle(), "Show/Hide Output Formats");
  ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(kMakerGroups.size()));
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    EXPECT_EQ(tree->topLevelItem(g)->text(0), kMakerGroups[g].shownName);
  }
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(Ticked("Generic"));
  EXPECT_FALSE(Ticked("Apple"));  // one of its profiles is hidden
  EXPECT_FALSE(Ticked("iPod"));
  EXPECT_TRUE(Ticked("iPhone"));
  // A group without profiles is a ticked item without children.
  EXPECT_TRUE(Ticked("Palm"));
  EXPECT_EQ(Item("Palm")->childCount(), 0);
}

TEST_F(FormatVisibilityTest, MouseClicksKeepGroupsAndProfilesInStep) {
  Open(kUsual);
  // Apple holds only iPod and iPhone here. Clearing one clears the group box but not the other
  // profile; ticking it again makes the group complete, so its box returns.
  ClickBox("iPhone");
  EXPECT_FALSE(Ticked("Apple"));
  EXPECT_TRUE(Ticked("iPod"));
  ClickBox("iPhone");
  EXPECT_TRUE(Ticked("Apple"));

  ClickBox("Generic");
  EXPECT_FALSE(Ticked("AVI"));
  EXPECT_FALSE(Ticked("MP4"));
  ClickBox("AVI");
  EXPECT_FALSE(Ticked("Generic"));  // MP4 is still clear
  // Generic is clear while AVI is ticked and MP4 is not, so this click ticks the group and brings
  // MP4 along.
  ClickBox("Generic");
  EXPECT_TRUE(Ticked("AVI"));
  EXPECT_TRUE(Ticked("MP4"));
  EXPECT_TRUE(Ticked("Apple"));  // other groups untouched
}

TEST_F(FormatVisibilityTest, SpaceBarTogglesOnlyItsOwnBox) {
  Open(kUsual);
  // Unlike a mouse click, Space changes neither the group above the item nor the profiles below
  // it.
  PressSpaceOn("iPod");
  EXPECT_FALSE(Ticked("iPod"));
  EXPECT_TRUE(Ticked("Apple"));
  PressSpaceOn("Generic");
  EXPECT_FALSE(Ticked("Generic"));
  EXPECT_TRUE(Ticked("AVI"));
  EXPECT_TRUE(Ticked("MP4"));
}

TEST_F(FormatVisibilityTest, OkStoresTheFlagsAndTellsWhichProfileBecomesCurrent) {
  struct Case {
    int current;
    std::vector<const char*> clicks;
    int stillShown;
    int firstShown;
    std::vector<int> flags;
  };
  // Indexes follow kUsual: AVI 0, MP4 1, DVD 2, iPod 3, iPhone 4, PSP 5. In the third case Generic
  // clears 0 and 1 and DVD clears 2, so the current profile 0 is gone and the first shown is 3.
  const Case cases[] = {
      {3, {"iPod"}, 0, 0, {1, 1, 1, 0, 1, 1}},           // the current one hidden
      {3, {"iPhone"}, 1, 0, {1, 1, 1, 1, 0, 1}},         // another one hidden
      {0, {"Generic", "DVD"}, 0, 3, {0, 0, 0, 1, 1, 1}}, // first shown lies further down
      {-1, {}, 0, 0, {1, 1, 1, 1, 1, 1}},                // no current profile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Open numbers its profiles from 0 each time, so the previous case's entries have to go first.
    table.Clear();
    Open(kUsual, c.current);
    for (const char* text : c.clicks) ClickBox(text);
    Press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->CurrentStillShown(), c.stillShown);
    EXPECT_EQ(dialog->FirstShown(), c.firstShown);
    EXPECT_EQ(Flags(6), c.flags);
  }
}

TEST_F(FormatVisibilityTest, NothingTickedKeepsTheDialogOpenAndChangesNothing) {
  testing::MessageBoxRecorder boxes;
  Open({{"AVI", "generic-avi"}, {"iPod", "apple-ipod", 0}});
  // Clears AVI; iPod was hidden from the start, so no profile is left ticked. Ticked groups
  // without profiles do not count as a selection.
  ClickBox("Generic");
  Press(QDialogButtonBox::Ok);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kNothingTicked);
  EXPECT_EQ(boxes.boxes[0].caption, "Quillet Display");
  EXPECT_EQ(boxes.boxes[0].buttons, BoxButtons::kOk);
  EXPECT_TRUE(dialog->isVisible());
  // AVI keeps its 1 although its box is clear: the refused OK wrote nothing.
  EXPECT_EQ(Flags(2), (std::vector<int>{1, 0}));

  Press(QDialogButtonBox::Cancel);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(Flags(2), (std::vector<int>{1, 0}));
}

TEST_F(FormatVisibilityTest, EmptyTableTicksEveryGroupAndNeverAccepts) {
  testing::MessageBoxRecorder boxes;
  Open({});
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    EXPECT_EQ(tree->topLevelItem(g)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(g)->childCount(), 0);
  }
  Press(QDialogButtonBox::Ok);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kNothingTicked});
  EXPECT_TRUE(dialog->isVisible());
  // With no profile to name, the answer is -1 and not an index.
  EXPECT_EQ(dialog->FirstShown(), -1);
}

TEST_F(FormatVisibilityTest, ProfilesOutOfGroupOrderKeepTheirOwnFlags) {
  // Apple before Generic, one profile in no group: every box still speaks for its own
  // profile, and the ungrouped one is left alone.
  Open({{"iPod", "apple-ipod"},
        {"Plain", "mpeg4", 0},
        {"AVI", "generic-avi"},
        {"iPhone", "apple-iphone", 0}},
       1);
  EXPECT_EQ(tree->findItems("Plain", Qt::MatchExactly | Qt::MatchRecursive).size(), 0);
  // Both land under Apple although they stand at 0 and 3 in the table, with other profiles between
  // them.
  ASSERT_EQ(Item("Apple")->childCount(), 2);
  EXPECT_TRUE(Ticked("iPod"));
  EXPECT_FALSE(Ticked("iPhone"));

  ClickBox("iPod");
  ClickBox("iPhone");
  Press(QDialogButtonBox::Ok);
  // iPod goes from 1 to 0 and iPhone from 0 to 1, each at its own index. Plain at index 1 has no
  // box and keeps its 0; it is also the current profile, hence the 0 from CurrentStillShown.
  EXPECT_EQ(Flags(4), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(dialog->FirstShown(), 2);  // AVI: Generic comes first in the tree
  EXPECT_EQ(dialog->CurrentStillShown(), 0);
}

}  // namespace
}  // namespace quillet::ui
