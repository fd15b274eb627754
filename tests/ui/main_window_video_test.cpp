// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with a real video: opening it, the timeline and its marks, and whole
// split jobs through the real tools, with Stop and the rule that keeps the user out while a
// job runs.
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "app/termination_signals.h"
#include "main_window_fixture.h"
#include "player/player_test_support.h"
#include "run_program.h"
#include "ui/kit/url_opener.h"
#include "ui/queue_list.h"
#include "ui/segment_list.h"
#include "ui/timeline_panel.h"

namespace quillet::testing {
namespace {

class MainWindowVideoTest : public MainWindowTest {
 protected:
  void SetUp() override {
    const TestMedia& media = TestMedia::Get();
    ASSERT_EQ(media.error, "");
    MainWindowTest::SetUp();
    // A name of our own: the clips are named after the video.
    video = module.File("holiday trip.mp4");
    ASSERT_TRUE(std::filesystem::copy_file(media.video, video));
  }

  // Opens the video and waits for the player's ready report, which comes through the
  // window's message pipe after the load.
  void OpenVideo() {
    OpenThroughDialog(video);
    ASSERT_EQ(Text(control::kSourceField), video);
    ASSERT_TRUE(WaitFor([this] { return window->State().m_dDuration > 0; }));
  }

  std::vector<std::string> ClipsOnDisk() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs `action` once, as soon as the window is busy with a job.
  void WhenBusy(std::function<void()> action) {
    auto* timer = new QTimer(window.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [this, timer, action] {
      if (!window->State().m_bBusy) return;
      timer->stop();
      timer->deleteLater();
      action();
    });
    timer->start();
  }

  std::string video;
};

TEST_F(MainWindowVideoTest, OpeningAVideoShowsItsLengthAndMarksTheWholeVideo) {
  OpenVideo();
  EXPECT_EQ(Text(control::kDurationLabel), "00:00:04.0");
  EXPECT_EQ(Text(control::kRangeLabel), "00:00:00.0 <--------> 00:00:04.0 = 00:00:04.0");
  EXPECT_EQ(Timeline()->SelectionStart(), 0);
  EXPECT_EQ(Timeline()->SelectionEnd(), 10000);
  EXPECT_FALSE(Control(control::kPlaceholderPicture)->isVisible());
  EXPECT_EQ(settings.AddFilesInitDir, module.path());
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts().front();
}

TEST_F(MainWindowVideoTest, MarksFollowTheThumbAndKeepTheRangeInOrder) {
  OpenVideo();
  struct Step {
    int button;
    int thumb;
    const char* range;
    int selectionStart;
    int selectionEnd;
  };
  // A mark is the start of the frame the thumb stands for: 5000 of 10000 on a 4 s video of
  // 25 frames a second is the frame at 2 s.
  const Step steps[] = {
      {ui::id::kMarkStart, 5000, "00:00:02.0 <--------> 00:00:04.0 = 00:00:02.0", 5000, 10000},
      {ui::id::kMarkEnd, 7500, "00:00:02.0 <--------> 00:00:03.0 = 00:00:01.0", 5000, 7500},
      // A start at or after the end moves the end to the end of the video.
      {ui::id::kMarkStart, 9000, "00:00:03.6 <--------> 00:00:04.0 = 00:00:00.4", 9000, 10000},
      // An end at or before the start moves the start to the beginning.
      {ui::id::kMarkEnd, 2500, "00:00:00.0 <--------> 00:00:01.0 = 00:00:01.0", 0, 2500},
      {ui::id::kClearMark, 2500, "00:00:00.0 <--------> 00:00:04.0 = 00:00:04.0", 0, 10000},
      // An end at the left end with the start there too leaves an empty range.
      {ui::id::kMarkEnd, 0, "00:00:00.0 <--------> 00:00:00.0 = 00:00:00.0", 0, 0},
  };
  for (const Step& step : steps) {
    window->SetTimelinePosition(step.thumb);
    Click(step.button);
    EXPECT_EQ(Text(control::kRangeLabel), step.range) << step.button << " at " << step.thumb;
    EXPECT_EQ(Timeline()->SelectionStart(), step.selectionStart) << step.range;
    EXPECT_EQ(Timeline()->SelectionEnd(), step.selectionEnd) << step.range;
  }

  // Split refuses the empty range.
  SplitAndWait();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The marked range is empty, can't split!"});
}

TEST_F(MainWindowVideoTest, DraggingTheThumbSeeksAndTheRightEndPauses) {
  OpenVideo();
  const PlayerParams& params = window->Bridge().Params();
  Click(control::kPlayButton);
  EXPECT_TRUE(WaitFor([&] { return PlayStateOf(params) == 1; }));

  // A drag that began while playing plays again when the thumb is let go.
  DragThumbTo(5000);
  EXPECT_TRUE(window->IsSeeking());
  ReleaseThumb();
  EXPECT_FALSE(window->IsSeeking());
  EXPECT_TRUE(WaitFor([&] { return PlayStateOf(params) == 1; }));

  // The right end shows the whole length and pauses instead of seeking.
  DragThumbTo(10000);
  EXPECT_EQ(Text(control::kPositionLabel), "00:00:04.0");
  EXPECT_TRUE(WaitFor([&] { return PlayStateOf(params) == 0; }));
  ReleaseThumb();
  EXPECT_FALSE(window->IsSeeking());
}

TEST_F(MainWindowVideoTest, DroppingOneFileOpensItAndTwoFilesQueueBothAndOpenTheFirst) {
  auto drop = [this](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    // The window sees a drag enter it before the drop, as from a file manager.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &event);
    QApplication::processEvents();
  };
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(video));
  auto* queue = window->findChild<ui::QueueList*>();
  ASSERT_NE(queue, nullptr);
  drop({url});
  EXPECT_EQ(Text(control::kSourceField), video);
  EXPECT_TRUE(WaitFor([this] { return Text(control::kDurationLabel) == "00:00:04.0"; }));
  EXPECT_EQ(queue->Count(), 0) << "one file is not a queue";

  const std::string other = module.File("other.mp4");
  ASSERT_TRUE(std::filesystem::copy_file(video, other));
  drop({QUrl::fromLocalFile(QString::fromStdString(other)), url});
  EXPECT_EQ(Text(control::kSourceField), other);
  ASSERT_EQ(queue->Count(), 2);
  EXPECT_EQ(queue->At(0).job.sourcePath, other);
  EXPECT_EQ(queue->At(1).job.sourcePath, video);
  // An address that is not a file is not taken, nor are the files dropped with it.
  drop({QUrl("https://example.org/clip.mp4"), url});
  EXPECT_EQ(queue->Count(), 2);
}

TEST_F(MainWindowVideoTest, NamesThatAreNotUtf8OpenAndSplitByteForByte) {
  // Latin-1 bytes, as an old camera or a copy from another system leaves them.
  const std::string folder = module.File("f\xeates/");
  std::filesystem::create_directory(folder);
  PickProfile("generic-original");
  struct Way {
    const char* name;
    std::string folder;
    std::string stem;  // each way its own file, so the wait below sees its load
    std::function<void(const std::string&)> open;
  };
  const Way ways[] = {
      {"drop", folder, "caf\xe9",
       [&](const std::string& path) {
         QMimeData data;
         // What a file manager sends: the bytes percent-encoded.
         data.setUrls({QUrl::fromEncoded(QByteArray("file://") +
                                         QByteArray::fromStdString(path).toPercentEncoding("/"))});
         QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                               Qt::NoModifier);
         QApplication::sendEvent(window.get(), &enter);
         QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
         QApplication::sendEvent(window.get(), &event);
       }},
      // Qt's dialog cannot enter a folder whose own name is not UTF-8; the file's name is.
      {"file dialog", module.path(), "th\xe9",
       [&](const std::string& path) {
         WhenModalOpens([&path](QDialog* dialog) {
           auto* files = qobject_cast<QFileDialog*>(dialog);
           const std::size_t slash = path.rfind('/');
           files->setDirectory(QFile::decodeName(path.substr(0, slash).c_str()));
           files->selectFile(QFile::decodeName(path.substr(slash + 1).c_str()));
           dialog->accept();
         });
         Click(ui::id::kOpen);
         EXPECT_TRUE(WaitForModalWatchers());
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string latin = way.folder + way.stem + ".mp4";
    std::filesystem::copy_file(video, latin);
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      std::filesystem::remove_all(entry.path());
    }
    boxes.boxes.clear();
    way.open(latin);
    ASSERT_TRUE(WaitFor([this, &latin] {
      return window->State().m_strSourcePath == latin && window->State().m_dDuration > 0;
    }));
    SplitAndWait();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"   Mission complete!    \n\n1 clip was made "
                                                      "in " + out.path() + "\n"});
    EXPECT_EQ(ClipsOnDisk(), std::vector<std::string>{way.stem + "_clip0.mp4"});
    EXPECT_EQ(window->State().m_strSourcePath, latin) << "the path survived the window's fields";
  }
}

TEST_F(MainWindowVideoTest, SegmentsOutOfOrderMakeAClipEachOrOneJoinedFile) {
  OpenVideo();
  PickProfile("generic-mp4-h264");
  auto* panel = window->findChild<ui::TimelinePanel*>();
  ASSERT_NE(panel, nullptr);
  ui::SegmentList* rows = panel->SegmentRows();
  EXPECT_FALSE(rows->isVisibleTo(window.get())) << "no list while there is no segment";
  // 2.0-3.0 s from the marks, then 0.4-1.2 s, named.
  for (const auto& [start, end] : {std::pair{5000, 7500}, std::pair{1000, 3000}}) {
    window->SetTimelinePosition(start);
    Click(ui::id::kMarkStart);
    window->SetTimelinePosition(end);
    Click(ui::id::kMarkEnd);
    Click(ui::id::kAddSegmentButton);
  }
  ASSERT_EQ(rows->Segments().size(), 2u);
  EXPECT_TRUE(rows->isVisibleTo(window.get()));
  rows->Rename(1, "Intro/Part");
  EXPECT_EQ(Timeline()->Segments().size(), 2u) << "the segments are drawn on the timeline";

  auto frames = [](const std::string& path) {
    const RunOutput probe = RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams",
                                        "v:0", "-show_entries", "stream=nb_read_frames", "-of",
                                        "csv=p=0", path});
    return probe.out;
  };
  SplitAndWait();
  ASSERT_EQ(ClipsOnDisk(), (std::vector<std::string>{"holiday trip_Intro_Part.mp4",
                                                     "holiday trip_clip0.mp4"}))
      << ::testing::PrintToString(boxes.Texts());
  EXPECT_EQ(frames(out.File("holiday trip_clip0.mp4")), "25\n");
  EXPECT_EQ(frames(out.File("holiday trip_Intro_Part.mp4")), "20\n");

  // Joined: one file of both, in their order; the clips of the segments are gone.
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
    std::filesystem::remove_all(entry.path());
  }
  rows->SetJoin(true);
  boxes.boxes.clear();
  SplitAndWait();
  ASSERT_EQ(ClipsOnDisk(), (std::vector<std::string>{"holiday trip_joined.mp4"}))
      << ::testing::PrintToString(boxes.Texts());
  EXPECT_EQ(frames(out.File("holiday trip_joined.mp4")), "45\n");

  // Each video keeps its own segments while the window runs.
  const std::string other = module.File("other.mp4");
  ASSERT_TRUE(std::filesystem::copy_file(video, other));
  OpenThroughDialog(other);
  ASSERT_TRUE(WaitFor([&] { return window->State().m_strSourcePath == other; }));
  EXPECT_TRUE(panel->Segments().empty());
  OpenThroughDialog(video);
  ASSERT_TRUE(WaitFor([&] { return window->State().m_strSourcePath == video; }));
  EXPECT_EQ(panel->Segments().size(), 2u);
}

TEST_F(MainWindowVideoTest, TheLastVideosSegmentsComeBackAfterANewStart) {
  OpenVideo();
  auto* panel = window->findChild<ui::TimelinePanel*>();
  ASSERT_NE(panel, nullptr);
  window->SetTimelinePosition(2500);
  Click(ui::id::kMarkStart);
  window->SetTimelinePosition(5000);
  Click(ui::id::kMarkEnd);
  Click(ui::id::kAddSegmentButton);
  panel->SegmentRows()->Rename(0, "Part, \"one\"");
  ASSERT_EQ(panel->Segments().size(), 1u);
  const Segment kept = panel->Segments()[0];

  // The window goes and its settings are written; the next start reads them from the file.
  window.reset();
  LoadFreshSettings();
  OpenWindow();
  panel = window->findChild<ui::TimelinePanel*>();
  EXPECT_TRUE(panel->Segments().empty()) << "no video is open yet";
  OpenVideo();
  ASSERT_EQ(panel->Segments().size(), 1u);
  EXPECT_NEAR(panel->Segments()[0].start, kept.start, 1e-3);
  EXPECT_NEAR(panel->Segments()[0].end, kept.end, 1e-3);
  EXPECT_EQ(panel->Segments()[0].name, "Part, \"one\"");
}

TEST_F(MainWindowVideoTest, SplitsIntoThreeReencodedClips) {
  OpenVideo();
  PickProfile("generic-mpeg1");
  Control<QRadioButton>(control::kModeClips)->setChecked(true);
  Control<ui::CNumEdit>(control::kClipsField)->SetValue(3);
  std::vector<std::string> opened;
  ui::SetUrlOpenerHook([&opened](const QUrl& url, std::string*) {
    opened.push_back(url.toLocalFile().toStdString());
    return true;
  });
  boxes.answers.push_back(ui::BoxAnswer::kOpenFolder);
  // What the progress shows while the job runs.
  std::vector<std::string> steps;
  std::vector<std::string> times;
  std::vector<int> bar;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!window->State().m_bBusy) return;
    steps.push_back(Text(control::kPhaseLabel));
    times.push_back(Text(control::kTimeLabel));
    bar.push_back(Control<QProgressBar>(control::kProgressBar)->value());
  });
  watch.start(10);
  SplitAndWait();
  watch.stop();
  ui::SetUrlOpenerHook({});

  ASSERT_FALSE(steps.empty());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i].empty()) {
      EXPECT_EQ(steps[i].rfind("clip ", 0), 0u) << steps[i];
      // "clip 1 of 3: ..." or, with clips encoded at once, "clip 1 of 3 (2 at once): ...".
      EXPECT_NE(steps[i].find(" of 3"), std::string::npos) << steps[i];
      EXPECT_NE(steps[i].find(": holiday trip_clip"), std::string::npos) << steps[i];
    }
    if (!times[i].empty()) {
      EXPECT_EQ(times[i].rfind("Elapsed Time:", 0), 0u) << times[i];
    }
    // One bar for the whole job: it never runs back for the next clip.
    if (i > 0) {
      EXPECT_GE(bar[i], bar[i - 1]) << i;
    }
  }

  // The end says how many clips were made and where, and its button opens that folder.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"   Mission complete!    \n\n3 clips were made in " +
                                                    out.path() + "\n"});
  EXPECT_EQ(boxes.boxes[0].buttons, ui::BoxButtons::kOkOpenFolder);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], out.path());
  EXPECT_EQ(ClipsOnDisk(), (std::vector<std::string>{"holiday trip_clip0.mpg",
                                                     "holiday trip_clip1.mpg",
                                                     "holiday trip_clip2.mpg"}));
  for (const std::string& clip : ClipsOnDisk()) {
    EXPECT_NEAR(Probe(out.File(clip)).duration, 4.0 / 3, 0.1) << clip;
  }
  EXPECT_FALSE(window->State().m_bBusy);
  EXPECT_FALSE(Control(control::kStopButton)->isEnabled());
  EXPECT_TRUE(Control(control::kOutputFormatList)->isEnabled());
}

TEST_F(MainWindowVideoTest, SplitsWithTheOriginalProfileByCopying) {
  OpenVideo();
  PickProfile("generic-original");
  Control<QRadioButton>(control::kModeClips)->setChecked(true);
  Control<ui::CNumEdit>(control::kClipsField)->SetValue(2);
  SplitAndWait();

  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"   Mission complete!    \n\n2 clips were made in " +
                                                    out.path() + "\n"});
  EXPECT_EQ(ClipsOnDisk(), (std::vector<std::string>{"holiday trip_clip0.mp4",
                                                     "holiday trip_clip1.mp4"}));
  for (const std::string& clip : ClipsOnDisk()) {
    EXPECT_GT(Probe(out.File(clip)).duration, 1.0) << clip;
  }
}

TEST_F(MainWindowVideoTest, WhileAJobRunsTheWindowRefusesAndStopEndsIt) {
  OpenVideo();
  PickProfile("generic-mp4-h264");
  Control<QRadioButton>(control::kModeSeconds)->setChecked(true);
  Control<ui::CNumEdit>(control::kSecondsField)->SetValue(1);

  bool settingsOpened = false;
  WhenBusy([&] {
    EXPECT_TRUE(Control(control::kStopButton)->isEnabled());
    EXPECT_FALSE(Control(control::kOutputFormatList)->isEnabled());
    Click(ui::id::kExit);
    WhenModalOpens([&settingsOpened](QDialog* dialog) {
      settingsOpened = true;
      dialog->reject();
    });
    Click(ui::id::kSettings);
    Click(ui::id::kMarkStart);
    Click(ui::id::kOpen);  // ignored: no file dialog
    // Stop asks, and OK cancels the running tool.
    boxes.answers.push_back(ui::BoxAnswer::kOk);
    Click(control::kStopButton);
  });
  SplitAndWait();

  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{"Please stop the task at first. ",
                                      "Splitting, don't allow this operation!",
                                      "\n   Do you really want to cancel the splitting.  \n\n",
                                      StoppedJobText(static_cast<int>(ClipsOnDisk().size()))}));
  EXPECT_EQ(boxes.boxes[1].caption, "Test Splitter");
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(settingsOpened);
  EXPECT_FALSE(window->State().m_bBusy);
  EXPECT_LT(ClipsOnDisk().size(), 4u) << "the job stopped before its last clip";
  EXPECT_EQ(Text(control::kRangeLabel), "00:00:00.0 <--------> 00:00:04.0 = 00:00:04.0");
}

TEST_F(MainWindowVideoTest, StopsQuestionLeavesTheToolsAtWorkUntilItIsAnswered) {
  OpenVideo();
  PickProfile("generic-mp4-h264");
  Control<QRadioButton>(control::kModeSeconds)->setChecked(true);
  Control<ui::CNumEdit>(control::kSecondsField)->SetValue(1);
  settings.ParallelClips = 1;
  std::string phaseAsked;
  std::string phaseAnswered;
  int askedClip = 0;
  boxes.onBox = [&](const ui::MessageBoxRequest& box) {
    if (box.text.find("Do you really") == std::string::npos) return;
    // The question is up and the job goes on: its next clip begins while nobody answers.
    // On a loaded machine the box may come up a clip late, so the next is the one after the
    // clip at work when it came.
    phaseAsked = Text(control::kPhaseLabel);
    // Empty: the first clip has not reported yet.
    askedClip = phaseAsked.rfind("clip ", 0) == 0 ? std::atoi(phaseAsked.c_str() + 5) : 1;
    const std::string next = "clip " + std::to_string(askedClip + 1) + " of";
    WaitFor([&] { return Text(control::kPhaseLabel).find(next) != std::string::npos; }, 20000);
    phaseAnswered = Text(control::kPhaseLabel);
  };
  boxes.answers.push_back(ui::BoxAnswer::kOk);
  WhenBusy([this] { Click(control::kStopButton); });
  SplitAndWait();

  ASSERT_GE(askedClip, 1) << phaseAsked;
  ASSERT_LT(askedClip, 4) << "the question came only with the last clip: " << phaseAsked;
  EXPECT_NE(phaseAnswered.find("clip " + std::to_string(askedClip + 1) + " of"),
            std::string::npos)
      << phaseAnswered;
  const std::vector<std::string> kept = ClipsOnDisk();
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               kStopQuestionText, StoppedJobText(static_cast<int>(kept.size()))}));
  EXPECT_LT(kept.size(), 4u) << "the OK stopped the job";
  EXPECT_FALSE(window->State().m_bBusy);
}

TEST_F(MainWindowVideoTest, ClosingTheWindowDuringAJobStopsItWithoutAQuestionAndLeavesAfterIt) {
  OpenVideo();
  PickProfile("generic-mp4-h264");
  Control<QRadioButton>(control::kModeSeconds)->setChecked(true);
  Control<ui::CNumEdit>(control::kSecondsField)->SetValue(1);
  QSignalSpy ended(window.get(), &ui::MainDlg::jobFinished);
  QSignalSpy left(window.get(), &QDialog::finished);
  int endsBeforeTheLeave = -1;
  QObject::connect(window.get(), &QDialog::finished,
                   [&] { endsBeforeTheLeave = static_cast<int>(ended.count()); });
  bool visibleAfterClose = false;
  WhenBusy([&] {
    window->close();
    visibleAfterClose = window->isVisible();
  });
  Click(ui::id::kSplit);
  ASSERT_TRUE(left.count() > 0 || left.wait(60000)) << "the window never left";

  EXPECT_TRUE(visibleAfterClose) << "the window waits for the job's end";
  EXPECT_EQ(endsBeforeTheLeave, 1) << "it leaves once the job's end has arrived";
  EXPECT_FALSE(window->isVisible());
  for (const std::string& text : boxes.Texts()) {
    EXPECT_EQ(text.find("Do you really want"), std::string::npos) << text;
    EXPECT_EQ(text.find("Please stop the task"), std::string::npos) << text;
  }
  EXPECT_LT(ClipsOnDisk().size(), 4u) << "the job stopped before its last clip";
}

TEST_F(MainWindowVideoTest, ATerminationSignalDuringAJobStopsItKeepsFinishedClipsAndLeaves) {
  OpenVideo();
  PickProfile("generic-mp4-h264");
  Control<QRadioButton>(control::kModeSeconds)->setChecked(true);
  Control<ui::CNumEdit>(control::kSecondsField)->SetValue(1);
  settings.ParallelClips = 1;
  OnTerminationSignals(window.get(), [this] { window->QuitForSession(); });

  QElapsedTimer sinceSignal;
  WhenBusy([&] {
    // Once the first clip is made (the second is being written): the session ends. The
    // window owns the watch, so a job that ends first leaves none behind.
    auto* timer = new QTimer(window.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      if (!std::filesystem::exists(out.File("holiday trip_clip0.mp4"))) return;
      timer->stop();
      timer->deleteLater();
      std::filesystem::remove(window->SettingsPath());
      sinceSignal.start();
      ::raise(SIGTERM);
    });
    timer->start();
  });
  SplitAndWait();
  const qint64 took = sinceSignal.elapsed();
  std::printf("from SIGTERM to the window's leave: %lld ms\n", static_cast<long long>(took));

  EXPECT_FALSE(window->isVisible()) << "the window left";
  // No question, no end box: nobody is there to answer them.
  for (const std::string& text : boxes.Texts()) {
    EXPECT_EQ(text.find("Do you really want"), std::string::npos) << text;
    EXPECT_EQ(text.find("Please stop the task"), std::string::npos) << text;
  }
  const std::vector<std::string> kept = ClipsOnDisk();
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), 4u) << "the job stopped before its last clip";
  for (const std::string& clip : kept) {
    EXPECT_GT(Probe(out.File(clip)).duration, 0.5) << clip << " is a whole clip";
  }
  // The choices were saved on the way out.
  EXPECT_TRUE(std::filesystem::exists(window->SettingsPath()));
}

TEST_F(MainWindowVideoTest, AFileHandedOverWhileBusyOpensAfterwards) {
  const std::string second = temp.File("second.mp4");
  std::filesystem::copy_file(video, second);
  const std::string third = temp.File("third.mp4");
  std::filesystem::copy_file(video, third);

  // During a job: opened when the job has ended.
  OpenVideo();
  PickProfile("generic-original");
  WhenBusy([&] { window->OpenFromOutside(second); });
  SplitAndWait();
  ASSERT_TRUE(WaitFor([&] { return Text(control::kSourceField) == second; }));

  // While a video opens: the player takes the handed one next.
  bool handed = false;
  auto* timer = new QTimer;
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    if (!window->Bridge().IsWaiting()) return;
    timer->stop();
    timer->deleteLater();
    handed = true;
    window->OpenFromOutside(third);
  });
  timer->start();
  window->OpenFromOutside(video);
  ASSERT_TRUE(WaitFor([&] { return handed; }));
  EXPECT_TRUE(WaitFor([&] {
    return Text(control::kSourceField) == third && window->State().m_dDuration > 0;
  }));
  EXPECT_TRUE(boxes.boxes.size() <= 1) << boxes.Texts().back();
}

TEST_F(MainWindowVideoTest, OpeningAnotherVideoStartsItsClockAtZero) {
  OpenVideo();
  window->SetControlText(control::kPositionLabel, "00:00:03.2");  // where the last one was
  const std::string second = temp.File("second.mp4");
  std::filesystem::copy_file(video, second);
  window->OpenFromOutside(second);
  ASSERT_TRUE(WaitFor(
      [&] { return Text(control::kSourceField) == second && !window->Bridge().IsWaiting(); }));
  EXPECT_EQ(Text(control::kPositionLabel), "00:00:00.0");
}

TEST_F(MainWindowVideoTest, ADiscOfA25FpsVideoDefaultsToPalUnlessTheUserPicked) {
  PickProfile("disc-dvd");
  auto* tvType = Control<QComboBox>(control::kTvTypeList);
  tvType->setCurrentIndex(tvType->findText("NTSC"));
  OpenVideo();  // 25 fps
  EXPECT_EQ(tvType->currentText(), "PAL");
  EXPECT_NE(Control<QComboBox>(control::kVideoSizeList)->currentText().indexOf("576"), -1)
      << "the picture size follows the standard";

  // A standard the user picks stays when the next video opens.
  Pick(control::kTvTypeList, tvType->findText("NTSC"));
  OpenVideo();
  EXPECT_EQ(tvType->currentText(), "NTSC");
}

TEST_F(MainWindowVideoTest, AJobsEndIsToldAwayFromTheWindowAndRunsTheUsersCommand) {
  OpenVideo();
  PickProfile("generic-original");
  const std::string mark = temp.File("job-ended");
  settings.JobEndCommand = "/usr/bin/touch " + mark;

  // With the window in front, no notification; the command runs all the same.
  QWidget elsewhere;
  struct Case {
    const char* name;
    bool windowActive;
  };
  for (const Case c : {Case{"window active", true}, Case{"window in the background", false}}) {
    std::filesystem::remove(mark);
    notifier->notices.clear();
    if (c.windowActive) {
      window->activateWindow();
      QApplication::setActiveWindow(window.get());
    } else {
      elsewhere.show();
      QApplication::setActiveWindow(&elsewhere);
    }
    QApplication::processEvents();
    ASSERT_EQ(window->isActiveWindow(), c.windowActive) << c.name;
    SplitAndWait();
    if (c.windowActive) {
      EXPECT_TRUE(notifier->notices.empty()) << c.name;
    } else {
      EXPECT_EQ(notifier->notices,
                std::vector<std::string>{"Splitting finished | 1 clip made in " + out.path()})
          << c.name;
    }
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(mark); })) << c.name;
  }

  // A stopped job runs no command.
  settings.JobEndCommand = "/usr/bin/touch " + temp.File("not-this-time");
  WhenBusy([this] { Click(control::kStopButton); });
  SplitAndWait();
  RunEventsFor(200);
  EXPECT_FALSE(std::filesystem::exists(temp.File("not-this-time")));
}

TEST_F(MainWindowVideoTest, AFinishedJobOffersTheRequestedShutdown) {
  OpenVideo();
  PickProfile("generic-original");
  settings.ShutdownCommand = "/usr/bin/touch " + temp.File("powered-off");

  // Not asked for: no countdown.
  bool countdownShown = false;
  auto watchCountdown = [&](bool shutDown) {
    WhenModalOpens([&countdownShown, shutDown](QDialog* dialog) {
      countdownShown = true;
      if (shutDown) {
        dialog->accept();
      } else {
        dialog->reject();
      }
    });
  };
  SplitAndWait();
  RunEventsFor(50);
  EXPECT_FALSE(countdownShown);

  settings.ShutdownWhenDone = 1;
  // The count runs while "Mission complete!" waits for the user, and opens over the box:
  // not before it (the box would hide it), but once the box's own loop runs.
  bool countingAtTheBox = false;
  boxes.onBox = [&countingAtTheBox, &countdownShown](const ui::MessageBoxRequest&) {
    const bool shownBefore = countdownShown;
    RunEventsFor(20);
    countingAtTheBox = !shownBefore && countdownShown;
  };
  for (bool shutDown : {false, true}) {
    countdownShown = false;
    countingAtTheBox = false;
    watchCountdown(shutDown);
    SplitAndWait();
    EXPECT_TRUE(countingAtTheBox);
    EXPECT_TRUE(WaitFor([&] { return countdownShown; }, 3000));
    EXPECT_EQ(WaitFor([&] { return std::filesystem::exists(temp.File("powered-off")); }, 
                      shutDown ? 3000 : 200),
              shutDown);
  }
  ASSERT_EQ(boxes.Texts().size(), 3u);
  for (const std::string& text : boxes.Texts()) {
    EXPECT_EQ(text.rfind("   Mission complete!    \n\n", 0), 0u) << text;
  }
}

}  // namespace
}  // namespace quillet::testing
