// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a desktop window: it grows and shrinks with its controls in place,
// the player's picture follows the video area, and the keyboard, the timeline's channel and
// typed times seek and mark. The player here is a recording stand-in.
#include <QAbstractButton>
#include <QApplication>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/time_text.h"
#include "run_program.h"
#include "main_window_fixture.h"
#include "ui/kit/num_spin_ctrl.h"
#include "ui/output_settings_panel.h"
#include "media/cut_points.h"
#include "ui/cut_point_dialog.h"
#include "ui/cut_point_finder.h"
#include "ui/strip_loader.h"
#include "ui/timeline_panel.h"
#include "ui/timeline_strip_view.h"
#include "ui/time_field.h"
#include "ui/video_area.h"

namespace quillet::testing {
namespace {

class DesktopWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::filesystem::remove(module.File("vplayer.so"));
    // A copy, not a link: the loader hands a file it has loaded before back as it was, and
    // the stand-in would go on logging beside an earlier test's folder.
    std::filesystem::copy_file(RECORDING_PLAYER, module.File("vplayer.so"));
  }

  // A file the stand-in opens as a video of 100 s.
  void OpenVideo() {
    const std::string path = temp.Write("clip.mp4", std::string(4096, 'v'));
    window->LoadVideo(path);
    QApplication::processEvents();
    ASSERT_EQ(window->State().m_strSourcePath, path);
    ClearLog();
  }

  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(module.File("player.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearLog() { std::filesystem::remove(module.File("player.log")); }

  ui::VideoArea* Video() { return window->findChild<ui::VideoArea*>(); }

  QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
  }

  void ResizeTo(int width, int height) {
    window->resize(width, height);
    QApplication::processEvents();
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.get(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }

  int Thumb() { return Timeline()->sliderPosition(); }
};

TEST_F(DesktopWindowTest, IsANormalResizableWindowOfTheDefaultSize) {
  EXPECT_EQ(window->size(), QSize(936, 638));
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowType(), Qt::Window);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_LT(window->minimumWidth(), 936);
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(DesktopWindowTest, GrowsAndShrinksWithItsControlsInPlace) {
  // Blocks of the window that must never overlap one another.
  const std::vector<QWidget*> blocks = [this] {
    std::vector<QWidget*> found{Video()};
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) found.push_back(group);
    for (int id : {ui::id::kOpen, ui::id::kSplit, ui::id::kSettings, ui::id::kAbout,
                   ui::id::kHome, ui::id::kHelp, ui::id::kExit}) {
      found.push_back(Control(id));
    }
    return found;
  }();
  const QSize defaultPicture = Video()->PictureRect().size();

  struct Size {
    int width, height;
    bool larger;
  };
  const Size sizes[] = {{936, 638, false}, {1600, 1000, true}, {936, 638, false}};
  for (const Size& s : sizes) {
    ResizeTo(s.width, s.height);
    ASSERT_EQ(window->size(), QSize(s.width, s.height));
    const QRect inside = window->rect();
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (!control->isVisibleTo(window.get()) || control->isWindow()) continue;
      EXPECT_TRUE(inside.contains(InWindow(control)))
          << control->objectName().toStdString() << " at " << s.width << "x" << s.height;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      for (std::size_t j = i + 1; j < blocks.size(); ++j) {
        EXPECT_FALSE(InWindow(blocks[i]).intersects(InWindow(blocks[j])))
            << blocks[i]->objectName().toStdString() << " / "
            << blocks[j]->objectName().toStdString() << " at " << s.width << "x" << s.height;
      }
    }
    const QRect picture = Video()->PictureRect();
    // The placeholder keeps its 3:2 shape at every size.
    EXPECT_NEAR(picture.width() * 2.0 / (picture.height() * 3.0), 1.0, 0.01);
    if (s.larger) {
      EXPECT_GT(picture.width(), defaultPicture.width() * 3 / 2);
      EXPECT_GT(picture.height(), defaultPicture.height() * 3 / 2);
    } else {
      EXPECT_EQ(picture.size(), defaultPicture);
    }
  }
}

TEST_F(DesktopWindowTest, AtTheSmallestSizeEveryControlOfTheRightPanelShowsWhole) {
  ResizeTo(window->minimumWidth(), window->minimumHeight());
  ASSERT_EQ(window->size(), QSize(700, 563));
  auto* panel = window->findChild<ui::OutputSettingsPanel*>();
  ASSERT_NE(panel, nullptr);
  QWidget* right = panel->parentWidget();
  // The toolbar above it gives way too.
  for (int id : {ui::id::kOpen, ui::id::kSplit, ui::id::kSettings, ui::id::kAbout,
                 ui::id::kHome, ui::id::kHelp, ui::id::kExit}) {
    EXPECT_TRUE(window->rect().contains(InWindow(Control(id)))) << id;
  }
  // The default profile shows every list; a disc image profile its label and TV standard.
  for (const char* profile : {"generic-original", "disc-dvdimg"}) {
    PickProfile(profile);
    QApplication::processEvents();
    for (QGroupBox* group : right->findChildren<QGroupBox*>()) {
      std::vector<QWidget*> controls;
      for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisibleTo(window.get()) && !control->isWindow()) {
          controls.push_back(control);
        }
      }
      ASSERT_FALSE(controls.empty());
      for (QWidget* control : controls) {
        const std::string name = control->metaObject()->className() + std::string(" ") +
                                 control->accessibleName().toStdString() + " " +
                                 control->property("text").toString().toStdString() + " " +
                                 profile;
        EXPECT_TRUE(window->rect().contains(InWindow(control))) << name;
        EXPECT_TRUE(group->rect().contains(control->geometry())) << name;
        // Never squeezed below what it needs to show its text.
        const QSize needs = control->minimumSizeHint().expandedTo(control->minimumSize());
        if (control->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored) {
          EXPECT_GE(control->width(), needs.width()) << name;
        }
        EXPECT_GE(control->height(), needs.height()) << name;
      }
      // No two controls of a group on top of each other (the arrows sit on their field).
      for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
          if (qobject_cast<ui::CNumSpinCtrl*>(controls[i]) ||
              qobject_cast<ui::CNumSpinCtrl*>(controls[j])) {
            continue;
          }
          EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
              << controls[i]->metaObject()->className() << " "
              << controls[i]->property("text").toString().toStdString() << " / "
              << controls[j]->metaObject()->className() << " "
              << controls[j]->property("text").toString().toStdString() << " " << profile;
        }
      }
    }
  }
}

TEST_F(DesktopWindowTest, ThePlayersPictureFollowsTheVideoArea) {
  OpenVideo();
  ResizeTo(1600, 1000);
  const QRect area = InWindow(Video());
  const PlayerParams& params = window->Bridge().Params();
  EXPECT_EQ(QRect(params.x, params.y, params.width, params.height), area);
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "move " + std::to_string(area.x()) + " " + std::to_string(area.y()) +
                            " " + std::to_string(area.width()) + " " +
                            std::to_string(area.height()));
}

TEST(VideoAreaFit, KeepsThePicturesShapeCentred) {
  struct Case {
    QRect area;
    int w, h;
    QRect fitted;
  };
  const Case cases[] = {
      {QRect(0, 0, 420, 280), 420, 280, QRect(0, 0, 420, 280)},
      {QRect(0, 0, 420, 280), 16, 9, QRect(0, 22, 420, 236)},
      {QRect(10, 10, 400, 400), 4, 3, QRect(10, 60, 400, 300)},
      {QRect(0, 0, 1000, 300), 16, 9, QRect(233, 0, 533, 300)},
      {QRect(0, 0, 300, 200), 0, 9, QRect(0, 0, 300, 200)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::FitPicture(c.area, c.w, c.h), c.fitted) << c.w << ":" << c.h;
  }
}

TEST_F(DesktopWindowTest, KeysPlayStepSeekAndMark) {
  OpenVideo();
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int thumbBefore;          // where the thumb is put first
    std::string command;      // the last command the player got ("" for none)
    int thumbAfter;           // -1: unchanged
  };
  // One second is 100 positions of the video's 10000.
  const Case cases[] = {
      {Qt::Key_Space, Qt::NoModifier, 0, "1 ", -1},
      {Qt::Key_Right, Qt::NoModifier, 5000, "7 ", -1},
      {Qt::Key_Left, Qt::NoModifier, 5000, "8 ", -1},
      {Qt::Key_Right, Qt::ShiftModifier, 5000, "4 5100", 5100},
      {Qt::Key_Left, Qt::ShiftModifier, 5000, "4 4900", 4900},
      {Qt::Key_Right, Qt::ControlModifier, 5000, "4 6000", 6000},
      {Qt::Key_Left, Qt::ControlModifier, 5000, "4 4000", 4000},
      {Qt::Key_Left, Qt::ControlModifier, 300, "4 0", 0},
      {Qt::Key_Home, Qt::NoModifier, 5000, "4 0", 0},
      {Qt::Key_End, Qt::NoModifier, 5000, "4 10000", 10000},
  };
  for (const Case& c : cases) {
    window->SetTimelinePosition(c.thumbBefore);
    ClearLog();
    Key(c.key, c.modifiers);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty()) << c.key;
    // The stand-in logs the record's seek position with every command.
    const std::string last = log.back();
    EXPECT_EQ(last.substr(0, c.command.size()), c.command) << c.key << " " << c.modifiers;
    EXPECT_EQ(Thumb(), c.thumbAfter < 0 ? c.thumbBefore : c.thumbAfter) << c.key;
  }
  // Space plays and pauses in turn.
  Key(Qt::Key_Space);
  EXPECT_EQ(window->Bridge().Params().playState, 1);
  Key(Qt::Key_Space);
  EXPECT_EQ(window->Bridge().Params().playState, 0);

  struct MarkCase {
    int key;
    int thumb;
    double start, end;
  };
  const MarkCase marks[] = {
      {Qt::Key_I, 2500, 25.0, 100.0},
      {Qt::Key_O, 7500, 25.0, 75.0},
      {Qt::Key_BracketLeft, 1000, 10.0, 75.0},
      {Qt::Key_BracketRight, 9000, 10.0, 90.0},
  };
  for (const MarkCase& m : marks) {
    window->SetTimelinePosition(m.thumb);
    Key(m.key);
    EXPECT_NEAR(window->State().m_dMarkStart, m.start, 0.001) << m.key;
    EXPECT_NEAR(window->State().m_dMarkEnd, m.end, 0.001) << m.key;
  }
  // The marks are the frames the thumb stands for, as the mark buttons take them; the label
  // rounds them as the job counts them.
  EXPECT_EQ(Text(control::kRangeLabel), "00:00:10.0 <--------> 00:01:30.0 = 00:01:20.0");

  Key(Qt::Key_F11);
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_TRUE(Video()->isVisible());
  EXPECT_FALSE(Control(ui::id::kOpen)->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(Control(ui::id::kOpen)->isVisible());
}

TEST_F(DesktopWindowTest, ADoubleClickOnTheVideoTogglesFullScreen) {
  OpenVideo();
  // The player's picture: a widget of the window's own over the video area, as the player
  // puts it there.
  auto* picture = new QWidget(window.get());
  picture->setGeometry(InWindow(Video()));
  picture->show();
  QApplication::processEvents();

  struct Case {
    const char* where;
    std::function<QWidget*()> widget;
    bool toggles;
  };
  const Case cases[] = {
      {"the player's picture", [picture] { return picture; }, true},
      {"the video area", [this] { return static_cast<QWidget*>(Video()); }, true},
      {"the progress bar", [this] { return Control(control::kProgressBar); }, false},
  };
  for (const Case& c : cases) {
    QWidget* target = c.widget();
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(window->isFullScreen(), c.toggles) << c.where;
    EXPECT_EQ(Control(ui::id::kOpen)->isVisible(), !c.toggles) << c.where;
    if (!window->isFullScreen()) continue;
    // Once more: back to the window as it was.
    picture->setGeometry(InWindow(Video()));
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    QApplication::processEvents();
    EXPECT_FALSE(window->isFullScreen()) << c.where;
    EXPECT_TRUE(Control(ui::id::kOpen)->isVisible()) << c.where;
  }
}

TEST_F(DesktopWindowTest, ShortcutsAreListedAndShownInTooltips) {
  std::vector<std::string> keys;
  for (const ui::WindowShortcut& s : ui::MainDlg::Shortcuts()) keys.push_back(s.keys);
  for (const char* key : {"Space", "I", "O", "[", "]", "Left", "Right", "Shift+Left",
                          "Shift+Right", "Ctrl+Left", "Ctrl+Right", "Home", "End", "F11"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  }
  const struct {
    int id;
    const char* tip;
  } tips[] = {
      {control::kPlayButton, "Play (Space)"},
      {control::kPauseButton, "Pause (Space)"},
      {ui::id::kMarkStart, "Mark Start Point (I or [)"},
      {ui::id::kMarkEnd, "Mark End Point (O or ])"},
  };
  for (const auto& t : tips) EXPECT_EQ(Control(t.id)->toolTip().toStdString(), t.tip);

  // Ctrl+/ lists every key on a sheet of its own, F1 among them.
  std::vector<std::string> listed;
  bool opened = false;
  WhenModalOpens([&](QDialog* dialog) {
    opened = true;
    auto* table = dialog->findChild<QTableWidget*>("shortcutTable");
    ASSERT_NE(table, nullptr);
    for (int row = 0; row < table->rowCount(); ++row) {
      listed.push_back(table->item(row, 0)->text().toStdString());
      EXPECT_FALSE(table->item(row, 1)->text().isEmpty()) << row;
    }
    dialog->reject();
  });
  Key(Qt::Key_Slash, Qt::ControlModifier);
  WaitForModalWatchers();
  ASSERT_TRUE(opened);
  EXPECT_EQ(listed.size(), keys.size() + 1);
  for (const char* key : {"Space", "Shift+Left", "Ctrl+Right", "F11", "F1"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), key), listed.end()) << key;
  }
}

TEST_F(DesktopWindowTest, MarksFromKeysAndButtonsAgreeAndFollowANewVideo) {
  OpenVideo();
  // A mode picked but not yet stored stays picked when a mark is set.
  Control<QAbstractButton>(control::kModeClips)->click();

  struct Way {
    const char* name;
    std::function<void()> mark;
  };
  const Way ways[] = {
      {"button", [this] { Click(ui::id::kMarkStart); }},
      {"key I", [this] { Key(Qt::Key_I); }},
      {"key [", [this] { Key(Qt::Key_BracketLeft); }},
  };
  for (const Way& way : ways) {
    Click(ui::id::kClearMark);
    window->SetTimelinePosition(4000);
    way.mark();
    EXPECT_NEAR(window->State().m_dMarkStart, 40.0, 0.001) << way.name;
    EXPECT_EQ(window->State().m_dMarkEnd, 100.0) << way.name;
    EXPECT_EQ(Text(control::kRangeLabel), "00:00:40.0 <--------> 00:01:40.0 = 00:01:00.0")
        << way.name;
    EXPECT_EQ(Control<ui::TimeField>(ui::id::kMarkStartField)->text().toStdString(),
              "00:00:40.000")
        << way.name;
    EXPECT_TRUE(Control<QAbstractButton>(control::kModeClips)->isChecked()) << way.name;
  }

  // Another video is marked whole, and the next mark counts from that range, not the last.
  const std::string other = temp.Write("other.mp4", std::string(4096, 'w'));
  window->LoadVideo(other);
  ASSERT_TRUE(WaitFor([this] { return !window->Bridge().IsWaiting(); }));
  ASSERT_EQ(window->State().m_strSourcePath, other);
  EXPECT_EQ(window->State().m_dMarkStart, 0.0);
  EXPECT_EQ(Control<ui::TimeField>(ui::id::kMarkStartField)->text().toStdString(),
            "00:00:00.000");
  window->SetTimelinePosition(3000);
  Key(Qt::Key_O);
  EXPECT_EQ(window->State().m_dMarkStart, 0.0);
  EXPECT_NEAR(window->State().m_dMarkEnd, 30.0, 0.001);
}

TEST_F(DesktopWindowTest, MarksTakeTheTimeOfTheFrameShown) {
  OpenVideo();
  // The player's reports, as it posts them: the position, then the picture's own time.
  const auto show = [this](double seconds) {
    PlayerBridge& bridge = window->Bridge();
    bridge.OnPlayerNotify(kPlayerNotifyPosition, std::llround(seconds * 100));
    bridge.OnPlayerNotify(kPlayerNotifyShownFrame, std::llround(seconds * 1e6));
    QApplication::processEvents();
  };
  auto* startField = Control<ui::TimeField>(ui::id::kMarkStartField);
  auto* endField = Control<ui::TimeField>(ui::id::kMarkEndField);

  struct Case {
    const char* name;
    double shown;  // the picture the player reports; < 0: none since the thumb moved
    int thumb;     // where the thumb is then
    std::function<void()> mark;
    double start, end;
    const char* field;  // what the marked field shows
  };
  const Case cases[] = {
      // A source whose frames lie off the timeline's positions: the thumb stands at 6236,
      // the frame at 62.356.
      {"key I", 62.356, 6236, [this] { Key(Qt::Key_I); }, 62.356, 100.0, "00:01:02.356"},
      {"key ]", 80.116, 8012, [this] { Key(Qt::Key_BracketRight); }, 62.356, 80.116,
       "00:01:20.116"},
      {"button", 30.036, 3004, [this] { Click(ui::id::kMarkStart); }, 30.036, 80.116,
       "00:00:30.036"},
      // Moved since the last report (70.13 s): the frame a seek there shows, on the video's
      // rate.
      {"moved", -1, 7013, [this] { Click(ui::id::kMarkEnd); }, 30.036, 70.16, "00:01:10.160"},
  };
  for (const Case& c : cases) {
    if (c.shown >= 0) show(c.shown);
    window->SetTimelinePosition(c.thumb);
    c.mark();
    EXPECT_DOUBLE_EQ(window->State().m_dMarkStart, c.start) << c.name;
    EXPECT_DOUBLE_EQ(window->State().m_dMarkEnd, c.end) << c.name;
    const bool start = c.name == std::string("key I") || c.name == std::string("button");
    EXPECT_EQ((start ? startField : endField)->text().toStdString(), c.field) << c.name;
  }
  // The plan counts from the same times.
  Control<QAbstractButton>(control::kModeOneBlock)->click();
  EXPECT_EQ(Text(ui::id::kJobSummaryLabel).rfind("1 clip of 00:00:40.1", 0), 0u)
      << Text(ui::id::kJobSummaryLabel);

  // A typed time is sought; the picture that seek shows is the mark.
  startField->setFocus();
  startField->selectAll();
  QTest::keyClicks(startField, "00:00:12.340");
  QTest::keyClick(startField, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(window->State().m_dMarkStart, 12.34);
  show(12.36);
  EXPECT_DOUBLE_EQ(window->State().m_dMarkStart, 12.36);
  EXPECT_EQ(startField->text().toStdString(), "00:00:12.360");
  // Only the seek's own picture: a report from elsewhere leaves a typed mark alone.
  startField->selectAll();
  QTest::keyClicks(startField, "00:00:20.000");
  QTest::keyClick(startField, Qt::Key_Return);
  show(55.0);
  EXPECT_DOUBLE_EQ(window->State().m_dMarkStart, 20.0);
}

TEST_F(DesktopWindowTest, KeysDoNothingWithoutAVideo) {
  for (int key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_End, Qt::Key_I}) Key(key);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Thumb(), 0);
  EXPECT_EQ(window->State().m_dMarkStart, 0.0);
}

TEST_F(DesktopWindowTest, AClickOnTheChannelAndTheSlidersKeysSeekThere) {
  OpenVideo();
  ui::ColorSlider* slider = Timeline();
  const int y = slider->ThumbRect().center().y();
  const int left = slider->ThumbRect().center().x();
  const int right = slider->width() - left;  // the thumb's centre at the far end
  const int x = left + (right - left) * 3 / 4;
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  QApplication::processEvents();
  EXPECT_NEAR(Thumb(), 7500, 60);
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "4 " + std::to_string(Thumb()));
  // The position label shows where the click went.
  EXPECT_EQ(Text(control::kPositionLabel), FormatTimeText(Thumb() * 100.0 * 0.0001));

  // The slider's own keys move the thumb and the video with it.
  slider->setFocus();
  ClearLog();
  const int before = Thumb();
  QTest::keyClick(slider, Qt::Key_PageUp);
  QApplication::processEvents();
  EXPECT_NE(Thumb(), before);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().back(), "4 " + std::to_string(Thumb()));
}

TEST_F(DesktopWindowTest, TypedTimesSetTheMarksAndStepByFrames) {
  OpenVideo();
  auto* start = Control<ui::TimeField>(ui::id::kMarkStartField);
  auto* end = Control<ui::TimeField>(ui::id::kMarkEndField);
  EXPECT_EQ(start->text().toStdString(), "00:00:00.000");
  EXPECT_EQ(end->text().toStdString(), "00:01:40.000");

  struct Case {
    ui::TimeField* field;
    const char* typed;
    double start, end;
    const char* shown;  // what the field then shows
  };
  const Case cases[] = {
      {start, "00:00:12.340", 12.34, 100.0, "00:00:12.340"},
      {end, "1:05.5", 12.34, 65.5, "00:01:05.500"},
      {start, "70", 70.0, 100.0, "00:01:10.000"},  // past the end: the end goes to the end
      {end, "00:00:05", 0.0, 5.0, "00:00:05.000"},  // before the start: the start goes to 0
      {start, "00:75:00", 0.0, 5.0, "00:00:00.000"},  // no time: the field goes back
      {end, "9:00:00", 0.0, 100.0, "00:01:40.000"},   // beyond the video: its end
  };
  for (const Case& c : cases) {
    c.field->setFocus();
    c.field->selectAll();
    QTest::keyClicks(c.field, c.typed);
    QTest::keyClick(c.field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NEAR(window->State().m_dMarkStart, c.start, 1e-9) << c.typed;
    EXPECT_NEAR(window->State().m_dMarkEnd, c.end, 1e-9) << c.typed;
    EXPECT_EQ(c.field->text().toStdString(), c.shown) << c.typed;
  }

  // Up and Down step the mark one frame (25 per second) and show that frame.
  end->setFocus();
  ClearLog();
  QTest::keyClick(end, Qt::Key_Down);
  QTest::keyClick(end, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_NEAR(window->State().m_dMarkEnd, 100.0 - 0.08, 1e-9);
  EXPECT_EQ(end->text().toStdString(), "00:01:39.920");
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().back(), "4 9992");
  EXPECT_EQ(Text(control::kRangeLabel), "00:00:00.0 <--------> 00:01:39.9 = 00:01:39.9");
}

TEST_F(DesktopWindowTest, TheCopyProfileShowsTheSourcesKeyFramesOnTheTimeline) {
  // Four seconds with a key frame every second; the stand-in player calls it 100 s long, so
  // a second is 100 positions.
  const std::string video = temp.File("keys.mp4");
  const RunOutput made = RunCapture(
      {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=size=160x120:rate=25:duration=4", "-c:v", "libx264", "-g", "25",
       "-keyint_min", "25", "-sc_threshold", "0", "-pix_fmt", "yuv420p", video});
  ASSERT_EQ(made.exitStatus, 0) << made.err;

  PickProfile("generic-original");
  window->LoadVideo(video);
  QElapsedTimer clock;
  clock.start();
  while (Timeline()->KeyFrameTicks().size() < 4 && clock.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(Timeline()->KeyFrameTicks(), (std::vector<int>{0, 100, 200, 300}));

  // Another profile re-encodes: no key-frame ticks, only the scale's own.
  PickProfile("generic-avi");
  EXPECT_TRUE(Timeline()->KeyFrameTicks().empty());
  PickProfile("generic-original");
  EXPECT_EQ(Timeline()->KeyFrameTicks(), (std::vector<int>{0, 100, 200, 300}));
}

TEST_F(DesktopWindowTest, TheTimelineShowsPicturesSoundAndCutPoints) {
  auto makeVideo = [this](const std::string& name) {
    const std::string video = temp.File(name);
    const RunOutput made = RunCapture(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc2=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i", "sine=f=440:d=4",
         "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
         video});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    return video;
  };
  const std::string first = makeVideo("first.mp4");
  const std::string second = makeVideo("second.mp4");
  auto* strip = window->findChild<ui::TimelineStripView*>("timelineStrip");
  auto* loader = window->findChild<ui::StripLoader*>();
  auto* panel = window->findChild<ui::TimelinePanel*>();
  ASSERT_TRUE(strip && loader && panel);

  // Made from each file the first time; the first file's strip is found in the cache when
  // it is opened again.
  struct Open {
    std::string video;
    bool fromCache;
  };
  for (const Open& open : {Open{first, false}, Open{second, false}, Open{first, true}}) {
    SCOPED_TRACE(open.video);
    QSignalSpy finished(loader, &ui::StripLoader::finished);
    window->LoadVideo(open.video);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), open.fromCache);
    EXPECT_EQ(strip->PictureCount(), 48);
    EXPECT_EQ(strip->SoundPeakCount(), 1000);
  }
  EXPECT_TRUE(std::filesystem::is_directory(std::string(std::getenv("XDG_CACHE_HOME")) +
                                            "/quillet/strips"));

  panel->ShowCutPoints({1.0, 2.5}, 1);
  EXPECT_EQ(strip->CutPoints(), (std::vector<double>{1.0, 2.5}));
  EXPECT_EQ(strip->CurrentCutPoint(), 1);
}

TEST_F(DesktopWindowTest, FoundCutPointsAreMarkersToStepToAndToSplitAt) {
  // A hard cut from a moving pattern to colour bars at 2.0 s.
  const std::string video = temp.File("scenes.mp4");
  const RunOutput made = RunCapture(
      {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi", "-i", "smptebars=s=160x120:r=25:d=2",
       "-filter_complex", "[0][1]concat=n=2:v=1:a=0", "-c:v", "libx264", "-g", "25",
       "-sc_threshold", "0", "-pix_fmt", "yuv420p", video});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  // The copy is chosen: the window tells where a copy would cut instead.
  PickProfile("generic-original");
  window->LoadVideo(video);
  auto* panel = window->findChild<ui::TimelinePanel*>();
  auto* strip = window->findChild<ui::TimelineStripView*>("timelineStrip");
  ASSERT_TRUE(panel && strip);
  QElapsedTimer clock;
  clock.start();
  while (Timeline()->KeyFrameTicks().empty() && clock.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  QSignalSpy found(panel->Finder(), &ui::CutPointFinder::finished);
  panel->FindCutPoints(static_cast<int>(media::CutPointKind::kScene));
  EXPECT_TRUE(panel->Finder()->Busy());
  ASSERT_TRUE(found.count() > 0 || found.wait(20000));
  EXPECT_TRUE(strip->StatusText().isEmpty());
  ASSERT_EQ(panel->CutPoints().size(), 1u);
  EXPECT_NEAR(panel->CutPoints()[0], 2.0, 0.021);
  EXPECT_EQ(strip->CutPoints(), panel->CutPoints());

  // Stepping goes to the point and makes it the current one; there is none after it.
  QSignalSpy seeks(panel, &ui::TimelinePanel::seekRequested);
  EXPECT_TRUE(panel->StepToCutPoint(true));
  EXPECT_EQ(strip->CurrentCutPoint(), 0);
  ASSERT_EQ(seeks.count(), 1);
  // The change falls on a key frame (one every second).
  EXPECT_TRUE(strip->StatusText().startsWith("A copy cuts")) << strip->StatusText().toStdString();
  EXPECT_FALSE(panel->StepToCutPoint(false));  // the thumb has not moved: none before 0 s

  // Split at them only when asked.
  EXPECT_TRUE(panel->SplitPoints().empty());
  panel->SetSplitAtCutPoints(true);
  EXPECT_EQ(panel->SplitPoints(), panel->CutPoints());
  // The point makes two segments that touch.
  panel->MakeSegmentsOfCutPoints();
  ASSERT_EQ(panel->Segments().size(), 2u);
  EXPECT_NEAR(panel->Segments()[0].end, panel->CutPoints()[0], 1e-9);
  EXPECT_NEAR(panel->Segments()[1].start, panel->CutPoints()[0], 1e-9);
  EXPECT_EQ(panel->Segments()[1].end, window->State().m_dDuration);  // the player's length

  panel->RemoveCurrentCutPoint();
  EXPECT_TRUE(panel->CutPoints().empty());
  EXPECT_TRUE(strip->CutPoints().empty());
}

TEST_F(DesktopWindowTest, ABlackStretchFoundByItsEndsIsLeftOutOfTheSegments) {
  // A pattern, a black second from 1.0 s, the pattern again to 3.0 s.
  const std::string video = temp.File("black.mp4");
  const RunOutput made = RunCapture(
      {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=s=160x120:r=25:d=1", "-f", "lavfi", "-i", "color=black:s=160x120:r=25:d=1",
       "-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=1", "-filter_complex",
       "[0][1][2]concat=n=3:v=1:a=0", "-c:v", "libx264", "-pix_fmt", "yuv420p", video});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  window->LoadVideo(video);
  auto* panel = window->findChild<ui::TimelinePanel*>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !window->Bridge().IsWaiting(); }));

  // Chosen in the dialog: black stretches, a point at each end.
  panel->ShowFindDialog();
  auto* dialog = window->findChild<ui::CutPointDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* kind = dialog->findChild<QComboBox*>();
  kind->setCurrentIndex(static_cast<int>(media::CutPointKind::kBlack));
  dialog->findChild<QCheckBox*>()->setChecked(true);
  QSignalSpy found(panel->Finder(), &ui::CutPointFinder::finished);
  QPushButton* find = nullptr;
  for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
    if (button->text() == "Find") find = qobject_cast<QPushButton*>(button);
  }
  ASSERT_NE(find, nullptr);
  find->click();
  ASSERT_TRUE(found.count() > 0 || found.wait(20000));
  ASSERT_EQ(panel->CutPoints().size(), 2u);
  EXPECT_NEAR(panel->CutPoints()[0], 1.0, 0.041);
  EXPECT_NEAR(panel->CutPoints()[1], 2.0, 0.041);

  panel->MakeSegmentsOfCutPoints();
  ASSERT_EQ(panel->Segments().size(), 2u);
  EXPECT_EQ(panel->Segments()[0].start, 0.0);
  EXPECT_EQ(panel->Segments()[0].end, panel->CutPoints()[0]);
  EXPECT_EQ(panel->Segments()[1].start, panel->CutPoints()[1]);
}

}  // namespace
}  // namespace quillet::testing
