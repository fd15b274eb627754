// SPDX-License-Identifier: GPL-3.0-or-later
// The window's queue list on its own: moving and removing rows, its buttons at the ends and
// while the queue runs, and which selections ask for a file to be opened.
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ui/queue_list.h"

namespace quillet::testing {
namespace {

using ui::QueueState;

// Drives a QueueList inside a parent window that is never shown, both through its own methods and
// through the real buttons and table found among its children. Fill numbers the rows from 1 and
// Ids reads the numbers back in row order, so a test states a move or removal as the ids it should
// leave behind.
class QueueListTest : public ::testing::Test {
 protected:
  // Rows with ids 1, 2, 3, ... in the given states.
  void Fill(const std::vector<QueueState>& states) {
    // The ids start again at 1 on each call, so the list has to be empty first or two rows would
    // share an id.
    for (std::size_t i = 0; i < states.size(); ++i) {
      ui::QueuedFile file;
      file.id = static_cast<int>(i) + 1;
      file.job.sourcePath = "/videos/" + std::to_string(i + 1) + ".mp4";
      file.state = states[i];
      list.Add(file);
    }
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
    return ids;
  }
  QToolButton* Button(const char* text) {
    for (QToolButton* button : list.findChildren<QToolButton*>()) {
      if (button->text() == text) return button;
    }
    // ADD_FAILURE does not end the test, so the null still reaches the caller, which has to check
    // it before use.
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }
  QTableWidget* Table() { return list.findChild<QTableWidget*>("queueTable"); }

  QWidget window;  // the list hides inside it, as in the main window
  // The parent window owns the list and deletes it. `window` must stay declared above it, since
  // members are initialised in that order.
  ui::QueueList& list = *new ui::QueueList(&window);
};

TEST_F(QueueListTest, RowsMoveOnePlaceAndNeverPastTheEnds) {
  struct Case {
    int index;
    int by;
    std::vector<int> ids;
  };
  // Moves off either end change nothing, and neither do 5 and -1, which name no row.
  const Case cases[] = {
      {0, -1, {1, 2, 3}}, {2, 1, {1, 2, 3}},  {0, 1, {2, 1, 3}},
      {2, -1, {1, 3, 2}}, {5, -1, {1, 2, 3}}, {-1, 1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    while (list.Count() > 0) list.RemoveAt(0);
    Fill({QueueState::kWaiting, QueueState::kWaiting, QueueState::kWaiting});
    list.Move(c.index, c.by);
    EXPECT_EQ(Ids(), c.ids) << c.index << " by " << c.by;
  }
}

TEST_F(QueueListTest, ButtonsFollowTheChosenRowAndAreLockedWhileTheQueueRuns) {
  Fill({QueueState::kWaiting, QueueState::kWaiting, QueueState::kWaiting});
  QToolButton* up = Button("Up");
  QToolButton* down = Button("Down");
  QToolButton* remove = Button("Remove");
  ASSERT_TRUE(up && down && remove);
  EXPECT_FALSE(remove->isEnabled()) << "nothing chosen";
  list.Select(0);
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  down->click();
  EXPECT_EQ(Ids(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(list.Selected(), 1) << "the moved row stays chosen";
  list.Select(2);
  EXPECT_FALSE(down->isEnabled());
  remove->click();
  EXPECT_EQ(Ids(), (std::vector<int>{2, 1}));

  // A row is chosen before locking because Remove is disabled without one anyway, which would hide
  // the effect of the lock.
  list.Select(0);
  list.SetLocked(true);
  for (QToolButton* button : {up, down, remove}) EXPECT_FALSE(button->isEnabled());
  list.SetLocked(false);
  EXPECT_TRUE(remove->isEnabled());
}

TEST_F(QueueListTest, OnlyTheUsersChoiceAsksForTheRowsFile) {
  Fill({QueueState::kWaiting, QueueState::kWaiting});
  QSignalSpy chosen(&list, &ui::QueueList::rowChosen);
  list.Select(1);
  EXPECT_EQ(chosen.count(), 0) << "the window's own selection";
  // Selecting in the table itself takes the path of a user's click, unlike Select above.
  Table()->selectRow(0);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 0);
  list.SetLocked(true);
  Table()->selectRow(1);
  EXPECT_EQ(chosen.count(), 1) << "not while the queue runs";
}

TEST_F(QueueListTest, DoneRowsLeaveTogetherAndAnEmptyListHides) {
  // isVisibleTo tells whether the list would show if its window did; isVisible would be false
  // throughout, as the window stays hidden.
  EXPECT_FALSE(list.isVisibleTo(&window));
  Fill({QueueState::kDone, QueueState::kFailed, QueueState::kDone, QueueState::kUnreadable});
  EXPECT_TRUE(list.isVisibleTo(&window));
  list.RemoveDone();
  // Only ids 1 and 3 are done; failed and unreadable rows stay.
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4}));
  list.RemoveAt(0);
  list.RemoveAt(0);
  EXPECT_FALSE(list.isVisibleTo(&window));
}

TEST_F(QueueListTest, TheRangeColumnSaysTheMarksOrHowManySegments) {
  struct Case {
    std::vector<Segment> segments;
    bool join;
    const char* text;
  };
  // The marks are shown only when there are no segments: 62.0 s reads 00:01:02.0. Otherwise the
  // count takes their place.
  const Case cases[] = {
      {{}, false, "00:00:01.5 - 00:01:02.0"},
      {{{1, 2, ""}}, false, "1 segment"},
      {{{1, 2, ""}, {3, 4, "b"}}, true, "2 segments, joined"},
  };
  for (const Case& c : cases) {
    Job job;
    job.markStart = 1.5;
    job.markEnd = 62.0;
    job.segments = c.segments;
    job.joinSegments = c.join;
    EXPECT_EQ(ui::QueueList::RangeText(job).toStdString(), c.text);
  }
}

}  // namespace
}  // namespace quillet::testing
