// SPDX-License-Identifier: GPL-3.0-or-later
// The window's queue of files with real videos: several files opened at once, the open file
// added with its own range or segments, Split running the rows one after the other through
// the real tools, a file that cannot be read, and Stop for one file or the whole queue.
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "main_window_fixture.h"
#include "player/player_test_support.h"
#include "run_program.h"
#include "ui/queue_list.h"
#include "ui/timeline_panel.h"

namespace quillet::testing {
namespace {

using ui::QueueState;

class MainWindowQueueTest : public MainWindowTest {
 protected:
  void SetUp() override {
    const TestMedia& media = TestMedia::Get();
    ASSERT_EQ(media.error, "");
    MainWindowTest::SetUp();
    for (const char* name : {"alpha.mp4", "beta.mp4", "gamma.mp4"}) {
      ASSERT_TRUE(std::filesystem::copy_file(media.video, module.File(name)));
    }
    PickProfile("generic-mp4-h264");
  }

  ui::QueueList* Queue() {
    auto* queue = window->findChild<ui::QueueList*>();
    EXPECT_NE(queue, nullptr);
    return queue;
  }

  std::vector<QueueState> States() {
    std::vector<QueueState> states;
    for (int i = 0; i < Queue()->Count(); ++i) states.push_back(Queue()->At(i).state);
    return states;
  }

  // Until no row waits for its facts and the first file has opened in the player.
  void WaitUntilRead(const std::string& opened) {
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<QueueState> states = States();
          return window->State().m_strSourcePath == opened && window->State().m_dDuration > 0 &&
                 !window->Bridge().IsWaiting() &&
                 std::find(states.begin(), states.end(), QueueState::kReading) == states.end();
        },
        20000));
  }

  // Split, then the event loop until the whole queue has ended.
  void SplitQueueAndWait() {
    ASSERT_TRUE(WaitFor([this] { return !window->Bridge().IsWaiting(); }, 10000));
    QSignalSpy ended(window.get(), &ui::MainDlg::queueFinished);
    Click(ui::id::kSplit);
    if (ended.count() == 0) {
      EXPECT_TRUE(ended.wait(240000)) << "the queue never ended";
    }
  }

  void OpenAndWait(const std::string& path) {
    OpenThroughDialog(path);
    ASSERT_TRUE(WaitFor([&] {
      return window->State().m_strSourcePath == path && window->State().m_dDuration > 0 &&
             !window->Bridge().IsWaiting();
    }));
  }

  void Mark(int start, int end) {
    window->SetTimelinePosition(start);
    Click(ui::id::kMarkStart);
    window->SetTimelinePosition(end);
    Click(ui::id::kMarkEnd);
  }

  std::vector<std::string> ClipsOnDisk() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Frames(const std::string& clip) {
    const RunOutput probe =
        RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", out.File(clip)});
    return probe.out;
  }

  // Runs `action` once, each time a file of the queue has begun to run.
  void WhenFileRuns(std::function<void(int row)> action) {
    auto* timer = new QTimer(window.get());
    timer->setInterval(5);
    auto seen = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [this, seen, action] {
      if (!window->State().m_bBusy) return;
      const std::vector<QueueState> states = States();
      const auto running = std::find(states.begin(), states.end(), QueueState::kRunning);
      if (running == states.end()) return;
      const int row = static_cast<int>(running - states.begin());
      if (row + 1 <= *seen) return;
      *seen = row + 1;
      action(row);
    });
    timer->start();
  }
};

TEST_F(MainWindowQueueTest, ADropOfThreeFilesSplitsTheReadableOnesAndTellsWhyTheThirdFailed) {
  const std::string broken = module.Write("notes.mp4", "This is a shopping list, not a video.\n");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(module.File("alpha.mp4"))),
                QUrl::fromLocalFile(QString::fromStdString(broken)),
                QUrl::fromLocalFile(QString::fromStdString(module.File("beta.mp4")))});
  EXPECT_FALSE(Queue()->isVisibleTo(window.get())) << "no list while the queue is empty";
  // The window sees a drag enter it before the drop, as from a file manager.
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_TRUE(Queue()->isVisibleTo(window.get()));
  ASSERT_EQ(Queue()->Count(), 3);
  // The first opens as one dropped file does.
  WaitUntilRead(module.File("alpha.mp4"));
  EXPECT_EQ(Text(control::kSourceField), module.File("alpha.mp4"));
  EXPECT_EQ(States(),
            (std::vector{QueueState::kWaiting, QueueState::kUnreadable, QueueState::kWaiting}));
  const std::string reason = Queue()->At(1).reason;
  EXPECT_EQ(reason, "Invalid data found when processing input");
  EXPECT_EQ(ui::QueueList::RangeText(Queue()->At(2).job).toStdString(), "00:00:00.0 - 00:00:04.0")
      << "a file never opened is queued whole";

  SplitQueueAndWait();
  // No box per file: one summary, with the failed file and why.
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{"3 files: 2 done, 1 failed\nnotes.mp4: " + reason});
  EXPECT_EQ(ClipsOnDisk(), (std::vector<std::string>{"alpha_clip0.mp4", "beta_clip0.mp4"}));
  EXPECT_EQ(Frames("alpha_clip0.mp4"), "100\n");
  EXPECT_EQ(Frames("beta_clip0.mp4"), "100\n");
  EXPECT_EQ(States(), (std::vector{QueueState::kDone, QueueState::kUnreadable, QueueState::kDone}));
  EXPECT_TRUE(Control(control::kOutputFormatList)->isEnabled());

  // Done rows stay until removed; the list goes once the last row has.
  for (int rows = 3; rows > 0; --rows) Queue()->RemoveAt(0);
  EXPECT_FALSE(Queue()->isVisibleTo(window.get()));
}

TEST_F(MainWindowQueueTest, SeveralFilesChosenInTheOpenDialogAreQueuedAndTheFirstOpens) {
  WhenModalOpens([this](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    files->setDirectory(QString::fromStdString(module.path()));
    files->selectFile("\"beta.mp4\" \"alpha.mp4\"");
    dialog->accept();
  });
  Click(ui::id::kOpen);
  ASSERT_TRUE(WaitForModalWatchers());
  ASSERT_EQ(Queue()->Count(), 2);
  EXPECT_EQ(Queue()->At(0).job.sourcePath, module.File("beta.mp4"));
  EXPECT_EQ(Queue()->At(1).job.sourcePath, module.File("alpha.mp4"));
  WaitUntilRead(module.File("beta.mp4"));
  EXPECT_EQ(States(), (std::vector{QueueState::kWaiting, QueueState::kWaiting}));
  // The open file's row takes the marks set in it; the other row stays whole.
  EXPECT_EQ(Queue()->Selected(), 0);
  Mark(5000, 7500);
  EXPECT_EQ(ui::QueueList::RangeText(Queue()->At(0).job).toStdString(), "00:00:02.0 - 00:00:03.0");
  EXPECT_EQ(ui::QueueList::RangeText(Queue()->At(1).job).toStdString(), "00:00:00.0 - 00:00:04.0");
}

TEST_F(MainWindowQueueTest, EachRowKeepsItsOwnRangeOrSegmentsAndAChosenRowTakesChanges) {
  const std::string alpha = module.File("alpha.mp4");
  const std::string beta = module.File("beta.mp4");
  // alpha: 2.0-3.0 s; beta: two segments, 0.4-1.2 s and 2.0-3.0 s.
  OpenAndWait(alpha);
  Mark(5000, 7500);
  Click(ui::id::kAddToQueueButton);
  OpenAndWait(beta);
  for (const auto& [start, end] : {std::pair{1000, 3000}, std::pair{5000, 7500}}) {
    Mark(start, end);
    Click(ui::id::kAddSegmentButton);
  }
  Mark(0, 2500);  // not beta's row's: its row took what was there when it was added
  Click(ui::id::kAddToQueueButton);
  ASSERT_EQ(Queue()->Count(), 2);
  EXPECT_EQ(ui::QueueList::RangeText(Queue()->At(0).job).toStdString(), "00:00:02.0 - 00:00:03.0");
  EXPECT_EQ(ui::QueueList::RangeText(Queue()->At(1).job).toStdString(), "2 segments");

  // Choosing alpha's row opens it with its own range; a moved end mark goes to the row.
  auto* table = Queue()->findChild<QTableWidget*>("queueTable");
  ASSERT_NE(table, nullptr);
  table->selectRow(0);
  ASSERT_TRUE(WaitFor([&] {
    return window->State().m_strSourcePath == alpha && !window->Bridge().IsWaiting() &&
           Text(control::kRangeLabel) == "00:00:02.0 <--------> 00:00:03.0 = 00:00:01.0";
  })) << Text(control::kRangeLabel);
  window->SetTimelinePosition(9000);
  Click(ui::id::kMarkEnd);
  EXPECT_EQ(ui::QueueList::RangeText(Queue()->At(0).job).toStdString(), "00:00:02.0 - 00:00:03.6");

  SplitQueueAndWait();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"2 files: 2 done, 0 failed"});
  ASSERT_EQ(ClipsOnDisk(),
            (std::vector<std::string>{"alpha_clip0.mp4", "beta_clip0.mp4", "beta_clip1.mp4"}));
  EXPECT_EQ(Frames("alpha_clip0.mp4"), "40\n");
  EXPECT_EQ(Frames("beta_clip0.mp4"), "20\n");
  EXPECT_EQ(Frames("beta_clip1.mp4"), "25\n");
}

TEST_F(MainWindowQueueTest, StopFileGoesOnWithTheNextFileAndStopQueueEndsTheQueue) {
  Control<QRadioButton>(control::kModeSeconds)->setChecked(true);
  Control<ui::CNumEdit>(control::kSecondsField)->SetValue(1);
  settings.ParallelClips = 1;
  const std::string alpha = module.File("alpha.mp4");
  const std::string beta = module.File("beta.mp4");
  const std::string gamma = module.File("gamma.mp4");
  window->OpenFilesFromOutside({alpha, beta, gamma});
  WaitUntilRead(alpha);

  struct Case {
    ui::BoxAnswer answer;
    std::vector<QueueState> states;
    std::vector<std::string> clipsOf;  // whole files split: four clips each
    const char* summary;
  };
  const Case cases[] = {
      {ui::BoxAnswer::kStopFile,
       {QueueState::kStopped, QueueState::kDone, QueueState::kDone},
       {"beta", "gamma"},
       "3 files: 2 done, 0 failed, 1 stopped\nalpha.mp4: stopped"},
      // Split again: the done rows leave, and the new rows join the stopped one.
      {ui::BoxAnswer::kStopQueue,
       {QueueState::kStopped, QueueState::kWaiting, QueueState::kWaiting},
       {},
       "3 files: 0 done, 0 failed, 1 stopped\nalpha.mp4: stopped\n\nThe queue was stopped; "
       "the files not reached wait in it."},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    if (!first) {
      window->OpenFilesFromOutside({beta, gamma});
      WaitUntilRead(beta);
    }
    first = false;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      std::filesystem::remove_all(entry.path());
    }
    boxes.boxes.clear();
    WhenFileRuns([&](int row) {
      // The queue's progress beside the list, the file's own in the progress group.
      EXPECT_EQ(Queue()->findChild<QLabel*>("queueProgress")->text().toStdString(),
                "File " + std::to_string(row + 1) + " of 3: " +
                    std::filesystem::path(Queue()->At(row).job.sourcePath).filename().string());
      if (row != 0) return;
      boxes.answers.push_back(c.answer);
      Click(control::kStopButton);
    });
    SplitQueueAndWait();
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].buttons, ui::BoxButtons::kStopFileQueueCancel);
    EXPECT_EQ(boxes.boxes.back().text, c.summary);
    EXPECT_EQ(States(), c.states);
    std::vector<std::string> whole;
    for (const std::string& name : c.clipsOf) {
      for (int i = 0; i < 4; ++i) whole.push_back(name + "_clip" + std::to_string(i) + ".mp4");
    }
    std::vector<std::string> clips = ClipsOnDisk();
    std::erase_if(clips, [](const std::string& clip) { return clip.rfind("alpha", 0) == 0; });
    EXPECT_EQ(clips, whole);
    EXPECT_FALSE(window->State().m_bBusy);
  }
}

}  // namespace
}  // namespace quillet::testing
