// SPDX-License-Identifier: GPL-3.0-or-later
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/color_slider.h"
#include "ui/kit/hyperlink_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/num_edit.h"
#include "ui/kit/num_spin_ctrl.h"
#include "ui/kit/url_opener.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

// Checks the small custom controls one by one: the hover button, the number field with its arrows,
// the slider with a selection, and the link label. Input goes in as Qt events sent straight to a
// widget, so several tests never show a window; where layout, focus or a shortcut matters, the
// window is shown first. Results are read from the control's own accessors, from signal spies, or
// from recorded message boxes. The link tests swap the function that opens addresses, so that no
// outside application starts.
QIcon SolidIcon(Qt::GlobalColor color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// Sends the event directly, so the real pointer's position plays no part. sendEvent delivers
// before it returns and does not take ownership, so the event can live on the stack.
void Enter(QWidget* widget) {
  QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

TEST(IconButtonTest, ShowsTheHoverIconOnlyWhileTheMouseIsOver) {
  const QIcon normal = SolidIcon(Qt::red);
  const QIcon hover = SolidIcon(Qt::green);
  IconButton button("&Open");
  button.SetIcons(normal, hover);
  // Copies of a QIcon share their cache key while separately built icons differ, so equal keys
  // mean the same icon was handed back.
  EXPECT_EQ(button.CurrentIcon().cacheKey(), normal.cacheKey());
  Enter(&button);
  EXPECT_EQ(button.CurrentIcon().cacheKey(), hover.cacheKey());
  Leave(&button);
  EXPECT_EQ(button.CurrentIcon().cacheKey(), normal.cacheKey());

  // Without a hover icon the normal one stays; a disabled button never lights up.
  button.SetIcons(normal);
  Enter(&button);
  EXPECT_EQ(button.CurrentIcon().cacheKey(), normal.cacheKey());
  // No Leave was sent since the last Enter, so the mouse still counts as over the button. Only the
  // disabled state can then bring the normal icon back.
  button.SetIcons(normal, hover);
  button.setEnabled(false);
  EXPECT_EQ(button.CurrentIcon().cacheKey(), normal.cacheKey());
}

TEST(IconButtonTest, MnemonicInTheCaptionClicksTheButton) {
  QWidget window;
  auto* button = new IconButton("E&xit", &window);
  button->SetIconAbove(true);
  window.show();
  window.activateWindow();
  // Qt matches mnemonics only in the active window, so the key must wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy clicked(button, &QPushButton::clicked);
  QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
  // A mnemonic shows the press briefly before the click arrives.
  EXPECT_TRUE(clicked.count() == 1 || clicked.wait(1000));
  // Checked again after the wait, which only shows that at least one click came.
  EXPECT_EQ(clicked.count(), 1);
}

// The sign of steps gives the direction and its size the number of single steps. Stepping past a
// bound lands on the bound: 9.5 plus 1 in 0.5..10 gives 10, not 10.5.
struct SpinCase {
  double lo, hi, start;
  int steps;
  double expected;
};

TEST(NumSpinCtrlTest, StepsStopAtTheBounds) {
  const std::vector<SpinCase> cases = {
      {1, 99, 50, 1, 51},     {1, 99, 98, 2, 99},       {1, 99, 99, 1, 99},
      {1, 99, 2, -1, 1},      {1, 99, 1, -1, 1},        {1, 36000, 36000, 1, 36000},
      {1, 2048, 1, -5, 1},    {0.5, 10, 9.5, 1, 10},
  };
  // The same cases by each way of stepping: the arrows, the Up/Down keys and the wheel in
  // the field.
  enum class Way { kArrow, kKey, kWheel };
  for (Way way : {Way::kArrow, Way::kKey, Way::kWheel}) {
    for (const SpinCase& c : cases) {
      // A new window for each case, so no value or range carries over from the one before.
      QWidget window;
      auto* edit = new CNumEdit(&window);
      edit->setGeometry(10, 10, 60, 22);
      auto* spin = new CNumSpinCtrl(&window);
      spin->SetBuddy(edit);
      spin->SetRange(c.lo, c.hi);
      spin->SetDelta(1);
      spin->SetPos(c.start);
      spin->AlignToBuddy();
      window.show();
      const int count = c.steps < 0 ? -c.steps : c.steps;
      for (int i = 0; i < count; ++i) {
        switch (way) {
          case Way::kArrow:
            QTest::mouseClick(spin, Qt::LeftButton, {},
                              (c.steps > 0 ? spin->UpArrowRect() : spin->DownArrowRect())
                                  .center());
            break;
          case Way::kKey:
            // Keys and wheel go to the field, not to the arrows, so this also covers the field
            // passing them on to the control it is paired with.
            QTest::keyClick(edit, c.steps > 0 ? Qt::Key_Up : Qt::Key_Down);
            break;
          case Way::kWheel: {
            // An angle delta of 120 is one notch of a usual mouse wheel, positive when turned away
            // from the user, so each event asks for one step.
            QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, c.steps > 0 ? 120 : -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit, &wheel);
            break;
          }
        }
      }
      EXPECT_DOUBLE_EQ(spin->Pos(), c.expected)
          << "way " << static_cast<int>(way) << ", " << c.start << " by " << c.steps << " in "
          << c.lo << ".." << c.hi;
      // The field must follow the position, including its format: 99 has to read as FormatValue
      // writes it.
      EXPECT_EQ(edit->text(), CNumEdit::FormatValue(c.expected));
    }
  }
}

TEST(NumSpinCtrlTest, SitsInsideTheRightEdgeOfItsBuddyWithoutCoveringText) {
  QWidget window;
  auto* edit = new CNumEdit(&window);
  edit->setGeometry(20, 30, 60, 22);
  auto* spin = new CNumSpinCtrl(&window);
  spin->SetBuddy(edit);
  spin->AlignToBuddy();
  window.show();
  // Field and arrows are children of the same window, so their geometries share one coordinate
  // system and compare directly.
  EXPECT_TRUE(edit->geometry().contains(spin->geometry()));
  EXPECT_GE(spin->geometry().right(), edit->geometry().right() - 2);
  // The text area has to end before the arrows begin, or long numbers would run beneath them.
  EXPECT_GE(edit->textMargins().right(), spin->width());
  // It follows the buddy when the window moves it.
  edit->move(100, 30);
  // AlignToBuddy is not called again here. The window is visible, so move() delivers its event at
  // once and the arrows must have reacted by now.
  EXPECT_TRUE(edit->geometry().contains(spin->geometry()));
}

TEST(NumEditTest, AcceptsOnlyDigitsAndOneDecimalPoint) {
  CNumEdit edit;
  edit.SetRange(0, 1000);
  // The letters, the second point, the minus sign and the space are dropped one by one, and the
  // digits around them close up to 12.345.
  QTest::keyClicks(&edit, "1a2.3.4b-5 ");
  EXPECT_EQ(edit.text(), "12.345");
  EXPECT_DOUBLE_EQ(edit.Value(), 12.345);
}

TEST(NumEditTest, ValueIsClampedAndWholeNumbersShowWithoutDecimals) {
  CNumEdit edit;
  edit.SetRange(1, 99);
  struct Case {
    const char* text;
    double value;
  };
  // Text without a number, such as an empty field or a lone point, gives the lower bound 1. Values
  // outside 1..99 give the nearer bound.
  for (const Case c : {Case{"", 1}, Case{"0", 1}, Case{"150", 99}, Case{"7.5", 7.5},
                       Case{".", 1}, Case{"42", 42}}) {
    edit.setText(c.text);
    EXPECT_DOUBLE_EQ(edit.Value(), c.value) << '"' << c.text << '"';
  }
  edit.SetValue(4);
  EXPECT_EQ(edit.text(), "4");
  edit.SetValue(2.5);
  EXPECT_EQ(edit.text(), "2.5");
  // Clamped before it is written, so the field itself shows 99 and not 1000.
  edit.SetValue(1000);
  EXPECT_EQ(edit.text(), "99");
}

TEST(ColorSliderTest, SelectionStaysWithinTheRange) {
  ColorSlider slider;
  slider.setRange(0, 10000);
  struct Case {
    int start, end, expectedStart, expectedEnd;
  };
  // Reversed ends are swapped, then each end is held to 0..10000. A selection wholly outside,
  // 10001..10005, shrinks to the empty one at 10000.
  for (const Case c : {Case{100, 900, 100, 900}, Case{900, 100, 100, 900},
                       Case{-50, 20000, 0, 10000}, Case{10001, 10005, 10000, 10000}}) {
    slider.SetSelection(c.start, c.end);
    EXPECT_EQ(slider.SelectionStart(), c.expectedStart) << c.start << ".." << c.end;
    EXPECT_EQ(slider.SelectionEnd(), c.expectedEnd) << c.start << ".." << c.end;
  }
  slider.SetSelection(2000, 8000);
  // Narrowing the range trims a selection already made: 2000 still fits, 8000 comes down to 5000.
  slider.setRange(0, 5000);
  EXPECT_EQ(slider.SelectionStart(), 2000);
  EXPECT_EQ(slider.SelectionEnd(), 5000);
  slider.ClearSelection();
  // Equal ends stand for no selection; their position is left open.
  EXPECT_EQ(slider.SelectionStart(), slider.SelectionEnd());
}

TEST(ColorSliderTest, DraggingTheThumbReportsMovesAndTheRelease) {
  ColorSlider slider;
  slider.setRange(0, 10000);
  slider.SetTickEvery(1000);
  slider.setValue(2000);
  slider.resize(400, 54);
  slider.show();
  QSignalSpy moved(&slider, &QSlider::sliderMoved);
  QSignalSpy released(&slider, &QSlider::sliderReleased);

  // Taken before the press, because the rectangle moves with the value and is compared with this
  // point at the end.
  const QPoint start = slider.ThumbRect().center();
  QTest::mousePress(&slider, Qt::LeftButton, {}, start);
  QTest::mouseMove(&slider, start + QPoint(100, 0));
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, start + QPoint(100, 0));

  ASSERT_GE(moved.count(), 1);
  // The first argument of sliderMoved is the new position, which must have grown as the pointer
  // went right.
  EXPECT_GT(moved.last().at(0).toInt(), 2000);
  EXPECT_EQ(released.count(), 1);
  EXPECT_GT(slider.value(), 2000);
  // The thumb is drawn where the value now puts it.
  EXPECT_NEAR(slider.ThumbRect().center().x(), start.x() + 100, 2);
}

// Routes the opener to a test function for the life of the object.
class OpenerHook {
 public:
  explicit OpenerHook(UrlOpener hook) { SetUrlOpenerHook(std::move(hook)); }
  // Runs even when an ASSERT leaves the test early, so no later test meets this hook. It sets an
  // empty hook and does not bring back an earlier one, so hooks must not be nested.
  ~OpenerHook() { SetUrlOpenerHook({}); }
};

TEST(HyperlinkLabelTest, ClickOpensTheTargetThroughTheOpener) {
  // Declared before the hook that captures it by reference, so it outlives the hook.
  std::vector<QUrl> opened;
  OpenerHook hook([&](const QUrl& url, std::string*) {
    opened.push_back(url);
    return true;
  });
  testing::MessageBoxRecorder boxes;
  HyperlinkLabel link("Visit Our Homepage");
  link.SetTarget("https://example.org/quillet");
  link.resize(150, 20);
  EXPECT_EQ(link.toolTip(), "https://example.org/quillet");
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(), "https://example.org/quillet");
  // The hook reported success, so the label must not raise a message.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(HyperlinkLabelTest, FailureIsToldWithTheReason) {
  OpenerHook hook([](const QUrl&, std::string* reason) {
    *reason = "No application is registered to open this address.";
    // Returning false marks the failure; the text left in reason becomes the middle line of the
    // message, between the fixed opening and the target.
    return false;
  });
  // Has to exist before the click, since the label raises its message while handling it.
  testing::MessageBoxRecorder boxes;
  HyperlinkLabel link("Technical Support");
  link.SetTarget("mailto:support@example.org?subject=Quillet --Technical Support");
  link.resize(150, 20);
  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Unable to open hyperlink:\nNo application is registered to open this address.\n"
            "mailto:support@example.org?subject=Quillet --Technical Support");
  EXPECT_EQ(boxes.boxes[0].buttons, BoxButtons::kOk);
  EXPECT_EQ(boxes.boxes[0].caption, DefaultCaption());
}

}  // namespace
}  // namespace quillet::ui
