// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/custom_resolution_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <climits>

#include <gtest/gtest.h>

#include "ui/kit/control_id.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

// Checks the dialog that asks for a width and a height, along with LeadingDecimal, which turns
// typed text into a number. Texts go in through the constructor or the edits, and OK either
// accepts them or raises one message box and keeps the dialog open. A MessageBoxRecorder set up
// before the click catches that box, so the tests can count and read it. Cancel skips the range
// check.
constexpr char kDisplayName[] = "Quillet Test";
// Compared as a whole, so the line breaks and the spacing count.
constexpr char kRangeMessage[] =
    "\n   The width and height must be greater than 16 and less  than 1920.\n\n";

// Ids are looked up inside the given dialog: 1066 is the width and 1067 the height.
QLineEdit* Edit(const QDialog& dialog, int id) { return FindControl<QLineEdit>(&dialog, id); }

// Reading stops at the first character that is no digit, so "12ab" gives 12, while a leading blank
// or sign gives 0. A number too large for int ends at INT_MAX instead of wrapping round.
TEST(LeadingDecimalTest, ReadsLeadingDigitsOnly) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case c : {Case{"640", 640}, Case{"0016", 16}, Case{"12ab", 12}, Case{"", 0},
                       Case{"abc", 0}, Case{" 12", 0}, Case{"-5", 0}, Case{"+5", 0},
                       Case{"99999999999", INT_MAX}}) {
    EXPECT_EQ(LeadingDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
  }
}

TEST(CustomResolutionDialogTest, ShowsPresetTextsAndLabels) {
  // Presets are shown as given: the "0" is out of range, yet the range is checked only on OK.
  CustomResolutionDialog dialog("640", "0", kDisplayName);
  EXPECT_EQ(dialog.windowTitle(), "Custom Resolution");
  ASSERT_NE(Edit(dialog, 1066), nullptr);
  ASSERT_NE(Edit(dialog, 1067), nullptr);
  EXPECT_EQ(dialog.WidthText(), "640");
  EXPECT_EQ(dialog.HeightText(), "0");
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  // Sorting frees the check from the order in which the dialog creates its labels.
  labels.sort();
  EXPECT_EQ(labels, QStringList({"Height:", "Please input the resolution:", "Width:"}));
  EXPECT_TRUE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isDefault());
}

// Both limits belong to the range: 16 and 1920 pass, 15 and 1921 do not. Text without leading
// digits is refused as well.
TEST(CustomResolutionDialogTest, OkAcceptsOnlyBothSidesWithinRange) {
  struct Case {
    const char* width;
    const char* height;
    bool accepted;
  };
  for (const Case c : {Case{"16", "16", true}, Case{"1920", "1920", true},
                       Case{"640", "480", true}, Case{"15", "480", false},
                       Case{"640", "1921", false}, Case{"", "480", false},
                       Case{"640", "abc", false}, Case{"0", "0", false}}) {
    SCOPED_TRACE(std::string(c.width) + "x" + c.height);
    // A fresh recorder for each case starts the count at zero, so exactly one box is expected even
    // when both sides are wrong, as in "0" by "0".
    testing::MessageBoxRecorder boxes;
    CustomResolutionDialog dialog("320", "240", kDisplayName);
    dialog.show();
    Edit(dialog, 1066)->setText(c.width);
    Edit(dialog, 1067)->setText(c.height);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

    if (c.accepted) {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_FALSE(dialog.isVisible());
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, kRangeMessage);
      EXPECT_EQ(boxes.boxes[0].caption, kDisplayName);
      EXPECT_EQ(boxes.boxes[0].buttons, BoxButtons::kOk);
      EXPECT_TRUE(dialog.isVisible());
    }
    // The texts stay as typed either way, for the caller to read after OK or for the user to
    // correct after a refusal.
    EXPECT_EQ(dialog.WidthText(), c.width);
    EXPECT_EQ(dialog.HeightText(), c.height);
  }
}

TEST(CustomResolutionDialogTest, EnterInAnEditPressesOk) {
  testing::MessageBoxRecorder boxes;
  // The width 15 is out of range on purpose: the one box proves that Return reached OK and its
  // check.
  CustomResolutionDialog dialog("15", "240", kDisplayName);
  dialog.show();
  QTest::keyClick(Edit(dialog, 1067), Qt::Key_Return);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(CustomResolutionDialogTest, CancelClosesWithoutCheck) {
  testing::MessageBoxRecorder boxes;
  // OK would refuse these texts, so the absence of a box shows that Cancel does not check them.
  CustomResolutionDialog dialog("abc", "", kDisplayName);
  dialog.show();
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(CustomResolutionDialogTest, AFifthCharacterCannotBeTyped) {
  CustomResolutionDialog dialog("", "", kDisplayName);
  dialog.show();
  for (const int id : {1066, 1067}) {
    QLineEdit* edit = Edit(dialog, id);
    // Sends real key presses, which obey the edit's length limit. Four characters are enough for
    // the upper limit, 1920.
    QTest::keyClicks(edit, "12345");
    EXPECT_EQ(edit->text(), "1234") << id;
  }
}

}  // namespace
}  // namespace quillet::ui
