// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without a video: its controls, the output settings panel, the commands
// that do not need a video, and what it leaves in the settings file.
#include <QAccessible>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main_window_fixture.h"
#include "platform/ini_document.h"
#include "ui/help_viewer.h"
#include "ui/kit/color_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/url_opener.h"
#include "ui/video_area.h"

namespace quillet::testing {
namespace {

using ui::DluRect;

// The window is already open when the body starts, so the test reads it as the fixture left it and
// picks nothing first. It pins the state of a run without stored choices: texts, tooltips, places,
// number fields and the format list.
TEST_F(MainWindowTest, StartsWithTheLayoutTextsAndTooltipsOfAFreshRun) {
  EXPECT_EQ(window->windowTitle(), "Quillet");
  EXPECT_EQ(window->size(), QSize(ui::DluX(535), ui::DluY(340)));
  // At the default size the layouts put every control near its place in the original
  // arrangement: the same size, a few pixels off at most.
  auto inWindow = [this](const QWidget* widget) {
    // A widget's own position is relative to its parent, so mapTo carries the corner up to the
    // window. That makes controls from different nested panels comparable with one table of
    // places.
    return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
  };
  // The slack applies separately to left, top, width and height. With slack 24 the picture may
  // start at x from -12 to 36 and be 396 to 444 wide.
  auto near = [](const QRect& a, const QRect& b, int slack) {
    return std::abs(a.x() - b.x()) <= slack && std::abs(a.y() - b.y()) <= slack &&
           std::abs(a.width() - b.width()) <= slack && std::abs(a.height() - b.height()) <= slack;
  };
  const QRect picture = inWindow(Control(control::kPlaceholderPicture));
  EXPECT_TRUE(near(picture, QRect(12, 96, 420, 280), 24))
      << picture.x() << "," << picture.y() << " " << picture.width() << "x" << picture.height();
  EXPECT_TRUE(window->HasIconLibrary());

  struct Button {
    int id;
    const char* caption;
    const char* tip;
    QRect place;
  };
  // An empty caption is a check too: those buttons must show an icon and no text. The tip is
  // compared as a prefix, because rfind with position 0 can match only at the start, so a key name
  // added at the end still passes.
  const Button buttons[] = {
      {ui::id::kOpen, "&Open", "Open a video file...", DluRect(7, 2, 42, 40)},
      {ui::id::kSplit, "&Split", "Start Splitting", DluRect(65, 2, 42, 40)},
      {ui::id::kSettings, "Se&ttings", "Settings...", DluRect(123, 2, 42, 40)},
      {ui::id::kAbout, "A&bout", "About", DluRect(235, 2, 42, 40)},
      {ui::id::kHome, "Ho&me", "Visit our homepage", DluRect(293, 2, 42, 40)},
      {ui::id::kHelp, "&Help", "Help", DluRect(351, 2, 42, 40)},
      {ui::id::kExit, "E&xit", "Exit", DluRect(411, 2, 42, 40)},
      {control::kPlayButton, "", "Play", DluRect(22, 263, 14, 14)},
      {control::kPauseButton, "", "Pause", DluRect(43, 263, 14, 14)},
      {control::kStopPlayButton, "", "Stop", DluRect(64, 263, 14, 14)},
      {ui::id::kMarkStart, "", "Mark Start Point", DluRect(160, 263, 14, 14)},
      {ui::id::kMarkEnd, "", "Mark End Point", DluRect(190, 263, 14, 14)},
      {ui::id::kClearMark, "", "Clear Mark", DluRect(220, 263, 14, 14)},
      {ui::id::kBrowseSource, "", "Open a video", DluRect(506, 55, 18, 16)},
      {ui::id::kBrowseOutput, "", "Select output folder", DluRect(506, 73, 18, 16)},
  };
  for (const Button& b : buttons) {
    auto* button = Control<QAbstractButton>(b.id);
    // A missing control ends the test here, since the lines below dereference the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), b.caption) << b.id;
    // Buttons with a key also name it in their tooltip.
    EXPECT_EQ(button->toolTip().toStdString().rfind(b.tip, 0), 0u) << b.id;
    // The size must match exactly, while the place below may be off by 40 pixels in either
    // direction.
    EXPECT_EQ(button->size(), b.place.size()) << b.id;
    EXPECT_TRUE(near(inWindow(button), b.place, 40))
        << b.id << " at " << inWindow(button).x() << "," << inWindow(button).y();
    EXPECT_TRUE(button->isVisible()) << b.id;
    // The cast gives null for a button of another class, so this also proves that each button in
    // the table is an IconButton before its icon is asked for.
    auto* iconButton = qobject_cast<ui::IconButton*>(button);
    ASSERT_NE(iconButton, nullptr) << b.id;
    EXPECT_FALSE(iconButton->CurrentIcon().isNull()) << b.id;
  }
  // Both frame step buttons exist from the start but stay hidden while no video is open.
  EXPECT_FALSE(Control(control::kFrameBackwardButton)->isVisible());
  EXPECT_FALSE(Control(control::kFrameForwardButton)->isVisible());
  EXPECT_TRUE(Control(control::kFrameForwardButton)->toolTip().isEmpty());

  for (int id : {ui::id::kTimelineStartLabel, control::kPositionLabel, control::kDurationLabel}) {
    EXPECT_EQ(Text(id), "00:00:00.0") << id;
  }
  EXPECT_EQ(Text(control::kRangeLabel), "00:00:00.0 <--------> 00:00:00.0 =  00:00:00.0");
  EXPECT_EQ(Text(control::kModeOneBlock), "Split the marked range into one block. ");
  EXPECT_EQ(Text(control::kClipsUnit), "clips.");
  EXPECT_EQ(Control<ui::CNumEdit>(control::kClipsField)->Value(), 4);
  EXPECT_EQ(Control<ui::CNumEdit>(control::kSecondsField)->Value(), 600);
  EXPECT_EQ(Control<ui::CNumEdit>(control::kMegabytesField)->Value(), 740);
  EXPECT_TRUE(Control<QRadioButton>(control::kModeOneBlock)->isChecked());
  EXPECT_EQ(Text(ui::id::kOutputField), out.path());
  EXPECT_FALSE(Control(control::kStopButton)->isEnabled());

  // The shipped database has more than six profiles, all shown on a fresh run.
  auto* formats = Control<QComboBox>(control::kOutputFormatList);
  EXPECT_EQ(ProfileEntries(), settings.ProfileCount);
  // The last entry of the list is a command, not a profile. Tests that open the visibility dialog
  // pick it as count() - 1.
  EXPECT_EQ(formats->itemText(formats->count() - 1), "Hide Output Formats...");
  EXPECT_EQ(SelectedProfile(), 0);
  EXPECT_EQ(Text(ui::id::kFrameRateLabel), "Frame Rate:");
}

TEST_F(MainWindowTest, TheMakersNameChoosesTheIconLibraryAndItsLook) {
  // Without its library the buttons simply have no icons. (A library once loaded stays
  // loaded, so this runs before any window of that maker.)
  const std::string temoIcons = module.File("TemoIcons.so");
  // The checks up to the second rename are EXPECTs, which carry on after a failure, so a failed
  // check does not leave the library under its other name for the loop below.
  std::filesystem::rename(temoIcons, temoIcons + ".away");
  window.reset();
  OpenWindow("Temo Media");
  EXPECT_FALSE(window->HasIconLibrary());
  EXPECT_TRUE(Control<ui::IconButton>(ui::id::kOpen)->CurrentIcon().isNull());
  EXPECT_TRUE(boxes.boxes.empty());
  std::filesystem::rename(temoIcons + ".away", temoIcons);

  struct Case {
    const char* maker;
    bool hoverIconDiffers;
    bool border;
  };
  // Each maker shows the pointer over a button in one of two ways: the first swaps the icon and
  // draws no border, the other two keep the icon and have a border.
  for (const Case c : {Case{"Temo Media", true, false}, Case{"Tem", false, true},
                       Case{"Quillet Software", false, true}}) {
    window.reset();
    OpenWindow(c.maker);
    EXPECT_TRUE(window->HasIconLibrary()) << c.maker;
    auto* open = Control<ui::IconButton>(ui::id::kOpen);
    // The resting picture has to be taken before the enter event, or there would be nothing to
    // compare the hover picture with.
    const QImage normal = open->CurrentIcon().pixmap(48).toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers the event before it returns, so the next line already sees the hover
    // state and no real pointer has to move.
    QApplication::sendEvent(open, &enter);
    // Comparing two QImages compares their pixels, so this holds even if the button hands out a
    // new icon object with the same drawing.
    EXPECT_EQ(open->CurrentIcon().pixmap(48).toImage() != normal, c.hoverIconDiffers) << c.maker;
    EXPECT_EQ(open->Border(), c.border) << c.maker;
  }
}

// The window is a QDialog, which by default closes on Escape and presses its default button on
// Return and Enter. This pins that the main window does neither, and that no message box comes up
// instead.
TEST_F(MainWindowTest, EnterAndEscapeLeaveTheWindowOpen) {
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(window.get(), key);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << key;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// The values picked for the first profile differ from what the second one shows, so a choice
// leaking from one profile to the other, or lost on the way back, makes a check fail.
TEST_F(MainWindowTest, SwitchingFormatsKeepsEachProfilesChoices) {
  PickProfile("generic-mp4");
  Pick(control::kVideoQualityList, 2);
  Pick(control::kVideoSizeList, 4);
  Pick(control::kFrameRateList, 3);
  Pick(control::kAspectList, 1);
  Control<QCheckBox>(control::kLetterBoxCheck)->setChecked(false);
  Pick(control::kAudioQualityList, 1);

  PickProfile("generic-avi");
  EXPECT_EQ(Control<QComboBox>(control::kVideoQualityList)->currentIndex(), 0);
  EXPECT_TRUE(Control<QCheckBox>(control::kLetterBoxCheck)->isChecked());
  // The switch stored the first profile's choices in the settings file.
  const std::string saved = window->SettingsPath();
  // The settings file keeps the choices of a profile in a section called by its full name, not by
  // the short name that PickProfile takes.
  const char* section = table.ProfileAt(ProfileIndex("generic-mp4"))->name;
  // The fallback of -1 is no valid list index, so a missing key cannot pass for a stored choice.
  // The same holds for the other IniReadInt calls in these tests.
  EXPECT_EQ(platform::IniReadInt(saved, section, "video_quality", -1), 2);
  EXPECT_EQ(platform::IniReadInt(saved, section, "video_letterbox", -1), 0);

  PickProfile("generic-mp4");
  EXPECT_EQ(Control<QComboBox>(control::kVideoQualityList)->currentIndex(), 2);
  EXPECT_EQ(Control<QComboBox>(control::kVideoSizeList)->currentIndex(), 4);
  EXPECT_EQ(Control<QComboBox>(control::kFrameRateList)->currentIndex(), 3);
  EXPECT_EQ(Control<QComboBox>(control::kAspectList)->currentIndex(), 1);
  EXPECT_FALSE(Control<QCheckBox>(control::kLetterBoxCheck)->isChecked());
  EXPECT_EQ(Control<QComboBox>(control::kAudioQualityList)->currentIndex(), 1);
  EXPECT_EQ(settings.OutputFormat, ProfileIndex("generic-mp4"));
}

// Two pairs of controls share their places: disc label or size list, and TV type or frame rate
// list. disc-svcdimg shows the disc label and the TV type, disc-vcd the size list and the TV type,
// and generic-avi brings the frame rate list back.
TEST_F(MainWindowTest, DiscProfilesSwapTheSizeAndFrameRateControls) {
  PickProfile("disc-svcdimg");
  EXPECT_EQ(Text(ui::id::kSizeLabel), "Disc Label:");
  EXPECT_TRUE(Control(control::kDiscLabelField)->isVisible());
  EXPECT_FALSE(Control(control::kVideoSizeList)->isVisible());
  EXPECT_EQ(Text(control::kDiscLabelField), "MyDisc");
  EXPECT_EQ(Text(ui::id::kFrameRateLabel), "TV Type:");
  EXPECT_TRUE(Control(control::kTvTypeList)->isVisible());
  EXPECT_FALSE(Control(control::kFrameRateList)->isVisible());

  PickProfile("disc-vcd");
  const OutputProfile& vcd = *table.ProfileAt(ProfileIndex("disc-vcd"));
  auto* sizes = Control<QComboBox>(control::kVideoSizeList);
  EXPECT_EQ(Text(ui::id::kSizeLabel), "Width/Height:");
  EXPECT_TRUE(sizes->isVisible());
  EXPECT_FALSE(Control(control::kDiscLabelField)->isVisible());
  ASSERT_EQ(sizes->count(), 1);
  EXPECT_EQ(sizes->currentText(), vcd.video_size[0]);
  // For this profile the TV type decides the size: entry 0 offers video_size[0] and entry 1 offers
  // video_size[1]. The count must stay 1, so the new size replaces the old one and is not added to
  // it.
  Pick(control::kTvTypeList, 1);
  ASSERT_EQ(sizes->count(), 1);
  EXPECT_EQ(sizes->currentText(), vcd.video_size[1]);

  PickProfile("generic-avi");
  EXPECT_EQ(Text(ui::id::kFrameRateLabel), "Frame Rate:");
  EXPECT_TRUE(Control(control::kFrameRateList)->isVisible());
  EXPECT_FALSE(Control(control::kTvTypeList)->isVisible());
}

TEST_F(MainWindowTest, CustomSizeEntryTakesTheSizeFromItsDialog) {
  PickProfile("generic-mp4");
  auto* sizes = Control<QComboBox>(control::kVideoSizeList);
  ASSERT_EQ(sizes->itemText(1), "Custom");

  // Cancelled before any custom size exists: back to the first entry.
  WhenModalOpens([](QDialog* dialog) { dialog->reject(); });
  // The watcher is set up before the pick, since it is the pick that opens the dialog it has to
  // answer. Asserting on WaitForModalWatchers afterwards stops the test if that dialog never came.
  Pick(control::kVideoSizeList, 1);
  ASSERT_TRUE(WaitForModalWatchers());
  EXPECT_EQ(sizes->currentIndex(), 0);

  WhenModalOpens([](QDialog* dialog) {
    // Control 1066 takes the width and 1067 the height: the 640 entered here is read back below as
    // custom_width and in the text "Custom (640x480)".
    ui::FindControl<QLineEdit>(dialog, 1066)->setText("640");
    ui::FindControl<QLineEdit>(dialog, 1067)->setText("480");
    dialog->accept();
  });
  Pick(control::kVideoSizeList, 1);
  ASSERT_TRUE(WaitForModalWatchers());
  // The entry is renamed in place, so the custom size stays at index 1 and the entries after it do
  // not move.
  EXPECT_EQ(sizes->itemText(1), "Custom (640x480)");
  EXPECT_EQ(sizes->currentIndex(), 1);
  EXPECT_EQ(table.ChoiceAt(ProfileIndex("generic-mp4"))->custom_width, 640);

  // Once a custom size exists, a cancelled dialog keeps it.
  WhenModalOpens([](QDialog* dialog) { dialog->reject(); });
  // Picking the entry that is already current must open the dialog again, otherwise a size once
  // entered could not be changed from the list.
  Pick(control::kVideoSizeList, 1);
  ASSERT_TRUE(WaitForModalWatchers());
  EXPECT_EQ(sizes->currentIndex(), 1);
  EXPECT_EQ(sizes->itemText(1), "Custom (640x480)");

  // And it comes back with the profile.
  PickProfile("generic-avi");
  PickProfile("generic-mp4");
  EXPECT_EQ(sizes->itemText(1), "Custom (640x480)");
  EXPECT_EQ(sizes->currentIndex(), 1);
}

TEST_F(MainWindowTest, TheFormatListHasGroupHeadingsAFilterAndTheRecentProfilesFirst) {
  auto* formats = Control<QComboBox>(control::kOutputFormatList);
  const auto isHeading = [formats](int entry) {
    // Headings carry -1 in the profile role. The value has to be set explicitly, because an entry
    // without data there would read as 0, which is a valid profile index.
    return formats->itemData(entry, ui::kFormatListProfileRole).toInt() == -1;
  };
  // Every group under its heading, which cannot be picked; the modern formats have theirs.
  std::vector<std::string> headings;
  for (int entry = 0; entry < formats->count(); ++entry) {
    if (!isHeading(entry)) continue;
    headings.push_back(formats->itemText(entry).toStdString());
    // The result is zero only when both flags are missing, so a heading that is merely disabled or
    // merely not selectable still fails.
    EXPECT_FALSE(formats->model()->flags(formats->model()->index(entry, 0)) &
                 (Qt::ItemIsSelectable | Qt::ItemIsEnabled))
        << headings.back();
  }
  ASSERT_FALSE(headings.empty());
  EXPECT_EQ(headings.front(), "Generic");
  EXPECT_NE(std::find(headings.begin(), headings.end(), "Modern formats"), headings.end());
  const int modern = EntryOf(ProfileIndex("modern-hevc-mp4"));
  // Walks up from the profile to the nearest heading above it, which names its group. It stops at
  // entry 0 at the latest, so a list without headings fails the text check instead of running past
  // the start.
  int heading = modern;
  while (heading > 0 && !isHeading(heading)) --heading;
  EXPECT_EQ(formats->itemText(heading).toStdString(), "Modern formats");

  // Typed letters offer the profiles whose names have them, wherever they are.
  QLineEdit* typed = formats->lineEdit();
  ASSERT_NE(typed, nullptr);
  typed->setFocus();
  // The edit field of the list shows the current profile's name, so it is emptied before the
  // letters are typed.
  typed->clear();
  QTest::keyClicks(typed, "ipod");
  QCompleter* filter = typed->completer();
  ASSERT_NE(filter, nullptr);
  // At least two matches are required, so that the loop below really checks a filtered list and
  // not an empty one.
  ASSERT_GT(filter->completionCount(), 1);
  for (int row = 0; row < filter->completionCount(); ++row) {
    // currentCompletion follows the current row, so stepping the row visits every match without
    // opening the popup.
    filter->setCurrentRow(row);
    EXPECT_TRUE(filter->currentCompletion().contains("iPod", Qt::CaseInsensitive))
        << filter->currentCompletion().toStdString();
  }
  filter->setCurrentRow(0);
  const QString chosen = filter->currentCompletion();
  // Sending the completer's signal by hand stands for choosing a line in its popup. The text
  // overload is the one used, as the argument is a QString.
  emit filter->activated(chosen);
  QApplication::processEvents();
  EXPECT_EQ(formats->currentText(), chosen);
  const int ipod = SelectedProfile();
  // The value serves as an index into the table just below and is the expected selection later on,
  // so a list with nothing selected must stop the test here.
  ASSERT_GE(ipod, 0);
  EXPECT_EQ(settings.OutputFormat, ipod);
  EXPECT_EQ(QString::fromUtf8(table.ProfileAt(ipod)->name), chosen);

  // A group's name typed is no profile: the selection stays.
  typed->selectAll();
  // With everything selected, the first typed letter replaces the old name.
  QTest::keyClicks(typed, "Generic");
  QTest::keyClick(typed, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(SelectedProfile(), ipod);
  EXPECT_EQ(settings.OutputFormat, ipod);

  // The profiles picked last come first, newest on top, and stay for the next start; the
  // stored profile is still the database's index.
  PickProfile("generic-mpeg2");
  EXPECT_EQ(formats->itemText(0).toStdString(), "Recently used");
  // After the two picks the list reads: heading, generic-mpeg2, the iPod profile, next heading.
  // The profile selected at the start was never picked and so is not among the recent ones.
  EXPECT_EQ(formats->itemData(1, ui::kFormatListProfileRole).toInt(),
            ProfileIndex("generic-mpeg2"));
  EXPECT_EQ(formats->itemData(2, ui::kFormatListProfileRole).toInt(), ipod);
  EXPECT_TRUE(isHeading(3));
  EXPECT_EQ(SelectedProfile(), ProfileIndex("generic-mpeg2"));
  EXPECT_EQ(ProfileEntries(), settings.ProfileCount);
  Click(ui::id::kExit);
  const std::string saved = window->SettingsPath();
  // The recent profiles are stored by short name, separated by commas and newest first, while
  // OutputFormat below holds an index into the database.
  EXPECT_EQ(platform::IniReadText(saved, "main", "RecentFormats", "", 512),
            std::string("generic-mpeg2,") + table.ProfileAt(ipod)->profile_shortname);
  EXPECT_EQ(platform::IniReadInt(saved, "main", "OutputFormat", -1),
            ProfileIndex("generic-mpeg2"));
  window.reset();
  LoadFreshSettings();
  OpenWindow();
  // The old list went away with the old window, so the pointer has to be fetched again before it
  // is used.
  formats = Control<QComboBox>(control::kOutputFormatList);
  EXPECT_EQ(formats->itemText(0).toStdString(), "Recently used");
  EXPECT_EQ(formats->itemData(1, ui::kFormatListProfileRole).toInt(),
            ProfileIndex("generic-mpeg2"));
  EXPECT_EQ(SelectedProfile(), ProfileIndex("generic-mpeg2"));
}

TEST_F(MainWindowTest, HidingAProfileChangesTheVisibilityEntry) {
  auto* formats = Control<QComboBox>(control::kOutputFormatList);
  PickProfile("generic-avi");
  WhenModalOpens([](QDialog* dialog) {
    auto* tree = ui::FindControl<QTreeWidget>(dialog, 1068);
    ASSERT_NE(tree, nullptr);
    // The first row is "Generic"; its second profile is the current one.
    tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
    // Clicking Ok, rather than accepting the dialog directly, takes the path a user takes to apply
    // the changed check marks.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Pick(control::kOutputFormatList, formats->count() - 1);
  ASSERT_TRUE(WaitForModalWatchers());

  EXPECT_EQ(table.ChoiceAt(ProfileIndex("generic-avi"))->showprofile, 0);
  EXPECT_EQ(ProfileEntries(), settings.ProfileCount - 1);
  // The command's caption tells the state: it reads "Hide Output Formats..." while every profile
  // is shown and "More Output Formats..." once one is hidden.
  EXPECT_EQ(formats->itemText(formats->count() - 1), "More Output Formats...");
  // The hidden profile was current: the first shown one took its place.
  EXPECT_EQ(settings.OutputFormat, 0);
  EXPECT_EQ(SelectedProfile(), 0);
}

TEST_F(MainWindowTest, AHiddenCurrentProfileGivesWayToTheShownOneBeforeIt) {
  // As a hand-edited settings file can leave it.
  settings.OutputFormat = 3;
  // The settings and the table are changed in memory and a new window is then opened on them.
  // Profile 3 is hidden, so the choice moves back to the next shown one, 2.
  table.ChoiceAt(3)->showprofile = 0;
  OpenWindow();
  EXPECT_EQ(SelectedProfile(), 2);
  EXPECT_EQ(settings.OutputFormat, 2);

  // With no shown profile before it, nothing is selected and no profile is current.
  table.ChoiceAt(0)->showprofile = 0;
  settings.OutputFormat = 0;
  OpenWindow();
  // The search goes backwards only: profile 2 is still shown, but nothing comes before 0, so the
  // list is left without a selection and the Advanced button has no profile to work on.
  EXPECT_EQ(Control<QComboBox>(control::kOutputFormatList)->currentIndex(), -1);
  Click(control::kAdvancedButton);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Fail to get output format settings. "});
}

TEST_F(MainWindowTest, AdvancedWithoutAProfileSaysSo) {
  // Stands for a stored index that matches no profile. The window has to open with it all the
  // same, and the message comes once Advanced is clicked.
  settings.OutputFormat = 999;
  OpenWindow();
  Click(control::kAdvancedButton);
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Fail to get output format settings. "});
  EXPECT_EQ(boxes.boxes[0].caption, ui::DefaultCaption());
}

TEST_F(MainWindowTest, ExitWaitsForTheNoteThatTheSettingsAreNotSaved) {
  // A folder in the settings file's place: no save can succeed, whoever runs the test.
  ASSERT_TRUE(std::filesystem::create_directory(window->SettingsPath()));
  ui::SetMessageBoxHook({});  // the real box, which does not answer at once
  Click(ui::id::kExit);
  // Click has returned while the note is still up, so the note is shown without holding up the
  // caller, and closing the window has to wait for its button.
  auto* note = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->text().startsWith("Your settings are not saved: "))
      << note->text().toStdString();
  EXPECT_TRUE(window->isVisible()) << "the window went before the note was read";
  // The spy starts after the click on Exit and the check that the window is still visible, so it
  // counts just the closing that the Ok button sets off.
  QSignalSpy finished(window.get(), &QDialog::finished);
  note->button(QMessageBox::Ok)->click();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ExitStoresTheChoicesAndAReopenedWindowShowsThem) {
  PickProfile("generic-mpeg2");
  Pick(control::kVideoQualityList, 1);
  Control<QRadioButton>(control::kModeSeconds)->setChecked(true);
  Control<ui::CNumEdit>(control::kSecondsField)->SetValue(30);
  // The number of clips is changed although the mode is by seconds. It must be stored as well, so
  // a value that the current mode does not use is not lost.
  Control<ui::CNumEdit>(control::kClipsField)->SetValue(7);
  Click(ui::id::kExit);
  EXPECT_FALSE(window->isVisible());

  const std::string saved = window->SettingsPath();
  // The mode is stored as a number, and 2 stands for the choice by seconds.
  EXPECT_EQ(platform::IniReadInt(saved, "main", "SplitMode", -1), 2);
  EXPECT_EQ(platform::IniReadInt(saved, "main", "SplitSec", -1), 30);
  EXPECT_EQ(platform::IniReadInt(saved, "main", "SplitNum", -1), 7);
  EXPECT_EQ(platform::IniReadInt(saved, "main", "OutputFormat", -1), ProfileIndex("generic-mpeg2"));

  window.reset();
  // The settings in memory are loaded anew before the window opens, so that the values checked
  // below have to come from the file and not from the first window.
  LoadFreshSettings();
  OpenWindow();
  EXPECT_TRUE(Control<QRadioButton>(control::kModeSeconds)->isChecked());
  EXPECT_EQ(Control<ui::CNumEdit>(control::kSecondsField)->Value(), 30);
  EXPECT_EQ(Control<ui::CNumEdit>(control::kClipsField)->Value(), 7);
  EXPECT_EQ(SelectedProfile(), ProfileIndex("generic-mpeg2"));
  EXPECT_EQ(Control<QComboBox>(control::kVideoQualityList)->currentIndex(), 1);
  EXPECT_EQ(Text(ui::id::kOutputField), out.path());
}

TEST_F(MainWindowTest, ChosenOutputFolderIsShownAndStoredAtOnce) {
  // The path has no slash at its end, but both the field and the settings file must show it with
  // one.
  const std::string chosen = out.File("clips");
  WhenModalOpens([chosen](QDialog* dialog) {
    ui::FindControl<QLineEdit>(dialog, 14148)->setText(QString::fromStdString(chosen));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  // The answer is queued before the click, because the question comes up while the folder dialog
  // is being accepted.
  boxes.answers.push_back(ui::BoxAnswer::kYes);  // create the folder
  Click(ui::id::kBrowseOutput);
  ASSERT_TRUE(WaitForModalWatchers());
  EXPECT_EQ(Text(ui::id::kOutputField), chosen + "/");
  // The file is read with the window still open and Exit not clicked, which is what proves that
  // the folder is stored at once.
  EXPECT_EQ(platform::IniReadText(window->SettingsPath(), "main", "OutputFolder", "", 1024),
            chosen + "/");
}

TEST_F(MainWindowTest, EveryFocusableWidgetHasAnAccessibleName) {
  std::vector<std::string> unnamed;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // isVisibleTo asks whether the widget would show if the window did, so controls that are
    // hidden just now, such as the frame step buttons, are left out.
    if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(window.get())) continue;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessibility interface gets an empty name and is reported like an
    // unnamed one.
    const QString name = access ? access->text(QAccessible::Name) : QString();
    if (name.trimmed().isEmpty()) {
      // The names are collected first and checked once after the loop, so one failure lists all
      // the widgets concerned.
      unnamed.push_back(widget->metaObject()->className() + std::string(" ") +
                        widget->objectName().toStdString());
    }
  }
  EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
}

TEST_F(MainWindowTest, AFocusedButtonIsPressedBySpaceAndReturn) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    // Qt's plain buttons react to Space by themselves but not in every case to Return, so both
    // keys are tried on a button with text and on two icon buttons.
    for (int id : {control::kAdvancedButton, ui::id::kClearMark, ui::id::kBrowseOutput}) {
      auto* button = Control<QAbstractButton>(id);
      int pressed = 0;
      const auto connection =
          QObject::connect(button, &QAbstractButton::clicked, [&pressed] { ++pressed; });
      // Whatever dialog the button opens is closed at once.
      WhenModalOpens([](QDialog* dialog) { dialog->reject(); });
      button->setFocus();
      QTest::keyClick(button, key);
      RunEventsFor(200);  // a keyboard press shows itself before it clicks
      // The lambda refers to the counter of this round, so the connection has to go before the
      // counter does.
      QObject::disconnect(connection);
      // Exactly one click is expected: zero means that the key was ignored, two that it was
      // handled twice.
      EXPECT_EQ(pressed, 1) << "control " << id << " key " << key;
    }
  }
}

TEST_F(MainWindowTest, EveryTextReadsOnLightAndDarkPalettes) {
  const QPalette original = QApplication::palette();
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  QPalette light;
  light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
  light.setColor(QPalette::WindowText, Qt::black);
  for (const QPalette& palette : {light, dark}) {
    QApplication::setPalette(palette);
    // Gives the widgets the chance to react to the new palette before their colours are read.
    QCoreApplication::processEvents();
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().isEmpty() || !label->isVisibleTo(window.get())) continue;
      // The label's own palette is read, not the application's, so labels with a colour of their
      // own are measured with that colour.
      const QPalette& roles = label->palette();
      const double ratio = ui::ContrastRatio(roles.color(QPalette::Active, QPalette::WindowText),
                                             roles.color(QPalette::Active, QPalette::Window));
      EXPECT_GE(ratio, 4.5) << label->objectName().toStdString() << " \""
                            << label->text().toStdString() << "\" on "
                            << palette.color(QPalette::Window).name().toStdString();
    }
  }
  // The palette belongs to the whole application and would carry over into later tests. The loop
  // uses EXPECT, so this line is reached after a failed check too.
  QApplication::setPalette(original);
}

TEST_F(MainWindowTest, ALongPlanLineWrapsInsteadOfWideningThePanel) {
  auto* summary = Control<QLabel>(ui::id::kJobSummaryLabel);
  QCoreApplication::processEvents();
  // The video area sits beside the panel and would give up width if the panel grew, so its width
  // shows whether the long text pushed the layout.
  const int widthBefore = window->findChild<ui::VideoArea*>()->width();
  // The line comes to 314 characters: 34 in front and 20 times 14. The spaces between the times
  // give it places to wrap.
  summary->setText(QString("Key-frame cut: the clips start at ") +
                   QString("00:01:02.345, ").repeated(20));
  RunEventsFor(50);
  EXPECT_EQ(window->findChild<ui::VideoArea*>()->width(), widthBefore);
  EXPECT_LE(summary->width(), summary->parentWidget()->width());
}

TEST_F(MainWindowTest, SizeAndMaximisedStateAreRemembered) {
  struct Case {
    bool maximised;
    QSize size;
  } cases[] = {{false, QSize(1010, 720)}, {true, QSize(900, 640)}};
  for (const Case& c : cases) {
    // The window reopened by one round is the one used in the next, so each round starts from the
    // normal state before it sets its own size.
    window->showNormal();
    window->resize(c.size);
    if (c.maximised) window->showMaximized();
    QCoreApplication::processEvents();
    Click(ui::id::kExit);

    window.reset();
    LoadFreshSettings();
    OpenWindow();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->isMaximized(), c.maximised);
    // A maximised window takes its size from the screen, so the stored size can be compared only
    // in the other case.
    if (!c.maximised) {
      EXPECT_EQ(window->size(), c.size);
    }
  }
}

TEST_F(MainWindowTest, AnOutputFolderCanBeTypedOrPasted) {
  auto* field = Control<QLineEdit>(ui::id::kOutputField);
  ASSERT_FALSE(field->isReadOnly());
  const std::string typed = out.File("typed");
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QString::fromStdString(typed));
  // The typed path is taken over on Return, with the closing slash added and the settings file
  // written, the same result as choosing the folder through the dialog.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(Text(ui::id::kOutputField), typed + "/");
  EXPECT_EQ(platform::IniReadText(window->SettingsPath(), "main", "OutputFolder", "", 1024),
            typed + "/");
}

TEST_F(MainWindowTest, HelpHomeAndAboutOpenTheirTargets) {
  std::vector<std::string> opened;
  ui::SetUrlOpenerHook([&opened](const QUrl& url, std::string*) {
    opened.push_back(url.toString().toStdString());
    return true;
  });
  ui::ForgetHelpViewerLookup();
  Click(ui::id::kHelp);
  // F1 has to lead to the same page as the Help button, which is why the help address is expected
  // twice in the list below.
  QTest::keyClick(window.get(), Qt::Key_F1);
  Click(ui::id::kHome);
  std::string aboutTitle;
  WhenModalOpens([&aboutTitle](QDialog* dialog) {
    aboutTitle = dialog->windowTitle().toStdString();
    dialog->accept();
  });
  Click(ui::id::kAbout);
  EXPECT_TRUE(WaitForModalWatchers());
  // The hook refers to the local list, so it is removed before that list goes out of scope.
  ui::SetUrlOpenerHook({});

  const std::string help = "file://" + module.path() + "help/Overview/Overview.htm";
  EXPECT_EQ(opened, (std::vector<std::string>{help, help, "https://quillet.example.org/"}));
  EXPECT_EQ(aboutTitle, "About Quillet");
}

TEST_F(MainWindowTest, WhereTheDesktopOpensNothingTheWindowSaysSoAndShowsTheAddress) {
  // A desktop opener that finds no program for anything, as on a system without a browser.
  const std::string bin = temp.File("bin/");
  std::filesystem::create_directories(bin);
  const std::string opener = bin + "xdg-open";
  {
    std::ofstream script(opener);
    // The script names its shell by full path, so it still runs when PATH holds nothing but the
    // test's own folder.
    script << "#!/bin/sh\nexit 3\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // The value is copied into a string because the pointer from getenv need not stay valid after
  // setenv. The null check covers an unset PATH.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  ui::SetUrlOpenerHook({});

  Click(ui::id::kHome);
  // The opener is a separate program, so its failure arrives some time after the click. EXPECT is
  // used so that a timeout still lets PATH be restored further down.
  EXPECT_TRUE(WaitFor([&] { return !boxes.boxes.empty(); }));
  // Help falls back to its own window.
  delete ui::OwnHelpWindow();
  ui::ForgetHelpViewerLookup();
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_TRUE(WaitFor([] { return ui::OwnHelpWindow() != nullptr; }));
  setenv("PATH", savedPath.c_str(), 1);

  // One box in all: the home page reports the failure, while help opens its own window without a
  // message.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Unable to open hyperlink:\nNo application is installed that opens it.\n"
            "https://quillet.example.org/");
  delete ui::OwnHelpWindow();
}

TEST_F(MainWindowTest, HelpOpensInAWindowOfItsOwnWithoutABrowser) {
  struct Case {
    bool browserFound;
    bool browserTakesIt;
    bool ownWindow;
  };
  // The three cases are: no browser found, one that is found but refuses the address, and one that
  // takes it. Only the last leaves the own help window closed.
  const Case cases[] = {{false, false, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    // Removes the window of the round before, so that it cannot satisfy the check of this one.
    // Deleting null does nothing, so the first round needs no test for it.
    delete ui::OwnHelpWindow();
    int asked = 0;
    ui::SetUrlOpenerHook([&](const QUrl&, std::string*) {
      ++asked;
      return c.browserTakesIt;
    });
    if (c.browserFound) {
      ui::ForgetHelpViewerLookup();
    } else {
      ui::AssumeNoHelpViewer();
    }
    Click(ui::id::kHelp);
    // The hook refers to variables of this round and so must not outlive it.
    ui::SetUrlOpenerHook({});
    // The expected count depends on the machine. Where xdg-open is not installed the browser is
    // never asked, and every case must end in the own window. Where it is, the counts are 0, 1 and
    // 1.
    EXPECT_EQ(asked, c.browserFound && !QStandardPaths::findExecutable("xdg-open").isEmpty() ? 1 : 0);
    if (!c.browserFound || !c.browserTakesIt || QStandardPaths::findExecutable("xdg-open").isEmpty()) {
      auto* own = qobject_cast<QTextBrowser*>(ui::OwnHelpWindow());
      ASSERT_NE(own, nullptr);
      EXPECT_TRUE(own->isVisible());
      EXPECT_EQ(own->source().toLocalFile().toStdString(),
                module.path() + "help/Overview/Overview.htm");
    } else {
      EXPECT_EQ(ui::OwnHelpWindow(), nullptr);
    }
  }
  delete ui::OwnHelpWindow();
  // Drops the assumption made for the first case, so that later tests look for a help viewer
  // again.
  ui::ForgetHelpViewerLookup();
}

}  // namespace
}  // namespace quillet::testing
