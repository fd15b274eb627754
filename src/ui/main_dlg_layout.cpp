// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls in layouts: the arrangement of the window's original design at
// its default size (936 x 638), with the video growing when the window does.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kit/control_id.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_library.h"
#include "ui/kit/num_edit.h"
#include "ui/kit/num_spin_ctrl.h"
#include "ui/kit/program_resources.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"
#include "ui/queue_list.h"
#include "ui/timeline_panel.h"
#include "ui/video_area.h"
#include "ui/window_parts.h"

namespace quillet::ui {
namespace {

using namespace parts;

// Sizes in dialog units, as the original design gives them.
constexpr int kRightColumnDlu = 275;
// Horizontal gap between the video column and the right column.
constexpr int kGapDlu = 6;

QFrame* EtchedLine(bool vertical) {
  auto* line = new QFrame;
  line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // As tall as a toolbar button in the compact spacing, so the line never makes the toolbar row
  // higher than its buttons in either spacing.
  if (vertical) line->setFixedHeight(DluY(30));
  return line;
}

QLineEdit* ReadOnlyField(int id) {
  auto* field = Named(new QLineEdit, id);
  field->setReadOnly(true);
  field->setFixedHeight(DluY(14));
  return field;
}

// A column of the design's width that gives way, in a narrow window, down to what its
// controls need; it never grows past the design's width, the video takes the rest.
class DesignWidthColumn : public QWidget {
 public:
  // With the Maximum policy the size hint is the upper limit of the width, and the layout may
  // still shrink the column to its minimum size hint.
  explicit DesignWidthColumn(int width) : width_(width) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override {
    // The hint must not fall below the minimum: for a design width of 400 pixels and controls that
    // need 430 it gives 430. The height is left to the column's own layout.
    return QSize(std::max(width_, minimumSizeHint().width()), QWidget::sizeHint().height());
  }

 private:
  // In pixels; the caller has already converted it from dialog units.
  int width_;
};

// Takes away the style's default margins, which would otherwise add up where one layout sits
// inside another and push the columns out of line.
void Tight(QLayout* layout) {
  layout->setContentsMargins(0, 0, 0, 0);
}

}  // namespace

// Builds the window from top to bottom: toolbar, then video and settings side by side, then
// progress. Each Create method fills its member widget, and only afterwards is that widget put in
// a layout here, which gives it its parent.
void MainDlg::CreateControls() {
  setMinimumSize(DluX(400), DluY(300));
  auto* root = new QVBoxLayout(this);
  // The zeros at top and bottom are filled in by UseCompactSpacing, which keeps the left and right
  // margins set here. The groups' own layouts divide the work in the same way.
  root->setContentsMargins(DluX(7), 0, DluX(7), 0);
  CreateToolbar();
  root->addWidget(toolbar_);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(DluX(kGapDlu));
  CreateVideoArea();
  // Stretch 1 against the right column's 0: spare width goes to the video.
  middle->addWidget(videoColumn_, 1);

  rightColumn_ = new DesignWidthColumn(DluX(kRightColumnDlu));
  auto* right = new QVBoxLayout(rightColumn_);
  Tight(right);
  CreateFilesGroup();
  right->addWidget(filesGroup_);
  CreateSplitModeGroup();
  right->addWidget(splitModeGroup_);
  outputPanel_ = new OutputSettingsPanel(settings_, profiles_, state_, ctx_.displayName);
  ConnectOutputPanel();
  right->addWidget(outputPanel_);
  // Takes up spare height, so the groups stay together at the top instead of spreading out.
  right->addStretch(1);
  middle->addWidget(rightColumn_, 0);
  root->addLayout(middle, 1);

  CreateProgressGroup();
  root->addWidget(progressGroup_);
  // Has to come after all the groups are made and have their layouts, because it reaches into each
  // of them through its member pointer.
  UseCompactSpacing(false);
  resize(DluX(kWindowWidthDlu), DluY(kWindowHeightDlu));
}

void MainDlg::CreateToolbar() {
  toolbar_ = new QWidget;
  auto* column = new QVBoxLayout(toolbar_);
  Tight(column);
  auto* row = new QHBoxLayout;
  // The gaps between the buttons give way in a narrow window; the buttons keep their size.
  row->setSpacing(0);
  auto gap = [row](int units) {
    // Preferred lets the gap shrink below its hint, which a fixed spacing would not. When there is
    // width to spare, the two stretches in the row take it instead.
    row->addSpacerItem(new QSpacerItem(DluX(units), 0, QSizePolicy::Preferred));
  };
  auto toolbarButton = [](int id, const QString& caption) {
    // The height of 40 units is only the starting one; UseCompactSpacing sets it again for either
    // spacing.
    auto* button = Sized(new IconButton, id, 42, 40);
    button->setText(caption);
    return button;
  };
  m_btnOpen = toolbarButton(id::kOpen, tr("&Open"));
  m_btnSplit = toolbarButton(id::kSplit, tr("&Split"));
  m_btnSettings = toolbarButton(id::kSettings, tr("Se&ttings"));
  m_btnAbout = toolbarButton(id::kAbout, tr("A&bout"));
  m_btnHome = toolbarButton(id::kHome, tr("Ho&me"));
  m_btnHelp = toolbarButton(id::kHelp, tr("&Help"));
  m_btnExit = toolbarButton(id::kExit, tr("E&xit"));
  row->addWidget(m_btnOpen);
  gap(16);
  row->addWidget(m_btnSplit);
  gap(8);
  row->addWidget(EtchedLine(true));
  gap(8);
  row->addWidget(m_btnSettings);
  // Shares the spare width with the stretch after Exit, 70 to 73: of 143 spare pixels, 70 go here
  // and 73 to the far right.
  row->addStretch(70);
  gap(16);
  row->addWidget(m_btnAbout);
  gap(16);
  row->addWidget(m_btnHome);
  gap(16);
  row->addWidget(m_btnHelp);
  gap(8);
  row->addWidget(EtchedLine(true));
  gap(8);
  row->addWidget(m_btnExit);
  row->addStretch(73);
  column->addLayout(row);
  column->addWidget(EtchedLine(false));
}

void MainDlg::CreateVideoArea() {
  videoColumn_ = new QWidget;
  auto* column = new QVBoxLayout(videoColumn_);
  Tight(column);
  column->setSpacing(DluY(2));
  videoArea_ = new VideoArea;
  placeholder_ = videoArea_->Placeholder();
  // The only stretch in this column, so extra height goes to the video while the timeline and the
  // queue keep to what they ask for.
  column->addWidget(videoArea_, 1);

  // The pointer is taken as it stands now, so the icon library has to be loaded before the
  // controls are created for the timeline to get it.
  timeline_ = new TimelinePanel(m_hIconLib.get());
  ConnectTimeline();
  column->addWidget(timeline_);
  // Hidden while empty, as the segment list is.
  queue_ = new QueueList;
  column->addWidget(queue_);
}

void MainDlg::CreateFilesGroup() {
  filesGroup_ = new QGroupBox;
  auto* grid = new QGridLayout(filesGroup_);
  grid->setContentsMargins(DluX(10), 0, DluX(3), 0);
  grid->setHorizontalSpacing(DluX(2));
  sourceField_ = ReadOnlyField(control::kSourceField);
  m_btnBrowseSource = Sized(new IconButton, id::kBrowseSource, 18, 16);
  // The output folder can be typed or pasted as well as picked.
  outputField_ = ReadOnlyField(id::kOutputField);
  outputField_->setReadOnly(false);
  m_btnBrowseOutput = Sized(new IconButton, id::kBrowseOutput, 18, 16);
  // Each label names its field for screen readers and moves the focus there (Alt+letter).
  QLabel* sourceLabel = StaticText(tr("&Source File:"));
  sourceLabel->setBuddy(sourceField_);
  sourceField_->setAccessibleName(tr("Source file"));
  QLabel* outputLabel = StaticText(tr("O&utput Folder:"));
  outputLabel->setBuddy(outputField_);
  outputField_->setAccessibleName(tr("Output folder"));
  grid->addWidget(sourceLabel, 0, 0);
  grid->addWidget(sourceField_, 0, 1);
  grid->addWidget(m_btnBrowseSource, 0, 2);
  grid->addWidget(outputLabel, 1, 0);
  grid->addWidget(outputField_, 1, 1);
  grid->addWidget(m_btnBrowseOutput, 1, 2);
  grid->setColumnMinimumWidth(0, DluX(46));
  // The fields take all spare width; labels and browse buttons keep theirs.
  grid->setColumnStretch(1, 1);
}

// Makes four radio buttons, the last three followed by a number field and its unit so that the row
// reads as one sentence. The parts are matched by index, so modes, edits and units must stay in
// the same order.
void MainDlg::CreateSplitModeGroup() {
  splitModeGroup_ = new QGroupBox(tr("Splitting Mode"));
  auto* rows = new QVBoxLayout(splitModeGroup_);
  rows->setContentsMargins(DluX(12), 0, DluX(7), 0);
  struct ModeRow {
    int id;
    const char* text;
  };
  // The second half of each sentence is the unit label after the field, which is why the last
  // three texts break off.
  const ModeRow modes[] = {
      {control::kModeOneBlock, QT_TR_NOOP("Split the marked range into one block. ")},
      {control::kModeClips, QT_TR_NOOP("Split the marked range into ")},
      {control::kModeSeconds, QT_TR_NOOP("Split the marked range every ")},
      {control::kModeMegabytes, QT_TR_NOOP("Split the marked range every ")},
  };
  for (int i = 0; i < 4; ++i) {
    modeButtons_[i] = Named(new QRadioButton(tr(modes[i].text)), modes[i].id);
    modeButtons_[i]->setFixedHeight(DluY(12));
  }

  // Edit and spin come in by reference, so each call fills the window's own members. The width is
  // in dialog units.
  auto numberField = [this](int editId, int width, CNumEdit*& edit, CNumSpinCtrl*& spin,
                            int spinId, double high) {
    edit = Sized(new CNumEdit, editId, width, 12);
    // The spin control is given the group as its parent here because it is not added to any row,
    // so no layout would adopt it.
    spin = new CNumSpinCtrl(splitModeGroup_);
    SetControlId(spin, spinId);
    spin->SetBuddy(edit);
    spin->SetRange(1, high);
    spin->SetDelta(1);
    // Last, once the buddy it lines up with has been set.
    spin->AlignToBuddy();
  };
  // The last argument is the upper limit of the spin control; the lower one is 1 for all three.
  // The seconds go up to 36000, which is ten hours.
  numberField(control::kClipsField, 26, m_editClips, m_spinClips, id::kClipsSpin, 99);
  numberField(control::kSecondsField, 34, m_editSeconds, m_spinSeconds, id::kSecondsSpin, 36000);
  numberField(control::kMegabytesField, 34, m_editMB, m_spinMB, id::kMegabytesSpin, 2048);
  QLabel* units[] = {Named(new QLabel(tr("clips.")), control::kClipsUnit),
                     Named(new QLabel(tr("seconds.")), control::kSecondsUnit),
                     Named(new QLabel(tr("MB.")), control::kMegabytesUnit)};
  // Copies of the pointers, so this must stay below the numberField calls that set them.
  CNumEdit* edits[] = {m_editClips, m_editSeconds, m_editMB};

  rows->addWidget(modeButtons_[0]);
  for (int i = 0; i < 3; ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(DluX(3));
    // The one-block mode at index 0 has no number and is already placed, hence the offset: row 0
    // pairs modeButtons_[1] with the clips field and unit.
    row->addWidget(modeButtons_[i + 1]);
    row->addWidget(edits[i]);
    row->addWidget(units[i]);
    row->addStretch(1);
    rows->addLayout(row);
  }
  // Once this is set, UpdateJobSummary no longer returns at its first test, and with a source open
  // it reads outputPanel_. CreateControls makes that panel only after this group, so nothing may
  // ask for a summary in between.
  jobSummary_ = Named(new QLabel, id::kJobSummaryLabel);
  jobSummary_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  jobSummary_->setForegroundRole(QPalette::PlaceholderText);
  // Room for the second line a key-frame copy adds, so it never squeezes the rows above.
  jobSummary_->setMinimumHeight(2 * jobSummary_->fontMetrics().lineSpacing());
  // A long plan wraps inside the panel's width and never widens the panel (which would take
  // the width from the video); the whole text is in the tooltip.
  jobSummary_->setWordWrap(true);
  jobSummary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  rows->addWidget(jobSummary_);
}

void MainDlg::CreateProgressGroup() {
  progressGroup_ = new QGroupBox(tr("Progress"));
  auto* grid = new QGridLayout(progressGroup_);
  grid->setContentsMargins(DluX(6), 0, DluX(5), 0);
  grid->setHorizontalSpacing(DluX(3));
  m_progress = Named(new QProgressBar, control::kProgressBar);
  m_progress->setFixedHeight(DluY(14));
  m_progress->setTextVisible(false);
  // Progress is counted on a scale of 0 to 32767, not in percent; a value for half done is about
  // 16383.
  m_progress->setRange(0, 0x7fff);
  m_progress->setValue(0);
  auto* stop = Sized(new QPushButton(tr("Stop")), control::kStopButton, 33, 14);
  stop->setAutoDefault(false);
  stop->setEnabled(false);
  auto* phase = Named(new QLabel, control::kPhaseLabel);
  auto* time = Named(new QLabel, control::kTimeLabel);
  time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Spans the two columns that hold the phase and the time below it, with Stop alone in the third.
  grid->addWidget(m_progress, 0, 0, 1, 2);
  grid->addWidget(stop, 0, 2);
  grid->addWidget(phase, 1, 0);
  grid->addWidget(time, 1, 1);
  // The two columns share the bar's width 290 to 173, so at 463 pixels the phase gets 290 and the
  // time 173, as long as both texts fit.
  grid->setColumnStretch(0, 290);
  grid->setColumnStretch(1, 173);
}

void MainDlg::SetUpButtons() {
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
  // "Temo" in the middle of a name does not count.
  const bool temo = ctx_.product.makerName.rfind("Temo", 0) == 0;
  struct ToolbarIcon {
    IconButton* button;
    int normal;
    int hover;
    const char* tip;
  };
  const ToolbarIcon toolbar[] = {
      {m_btnAbout, 512, 513, QT_TR_NOOP("About")},
      {m_btnHome, 508, 509, QT_TR_NOOP("Visit our homepage")},
      {m_btnHelp, 506, 507, QT_TR_NOOP("Help")},
      {m_btnOpen, 500, 501, QT_TR_NOOP("Open a video file...")},
      {m_btnSplit, 502, 503, QT_TR_NOOP("Start Splitting")},
      {m_btnExit, 504, 505, QT_TR_NOOP("Exit")},
      {m_btnSettings, 510, 511, QT_TR_NOOP("Settings...")},
  };
  // Without an icon library the buttons get empty icons and still show their captions.
  auto icon = [this](int id) { return m_hIconLib ? m_hIconLib->Icon(id) : QIcon(); };
  for (const ToolbarIcon& t : toolbar) {
    // With the prefix a button changes its icon under the pointer and has no border; otherwise
    // both icons are the same and the border is drawn.
    t.button->SetIcons(icon(t.normal), temo ? icon(t.hover) : icon(t.normal));
    // The size for the normal spacing. UseCompactSpacing switches between 48 and 32, so running
    // this after the compact spacing was applied would bring the large icons back until its next
    // call.
    t.button->SetIconPixelSize(48);
    t.button->SetIconAbove(true);
    t.button->SetTransparent(true);
    t.button->SetBorder(!temo);
    t.button->setToolTip(tr(t.tip));
  }
  m_btnBrowseSource->SetIcons(ProgramIcon(kOpenVideoIconId), QIcon());
  m_btnBrowseSource->SetIconPixelSize(16);
  m_btnBrowseSource->SetIconAbove(true);
  m_btnBrowseSource->SetTransparent(true);
  m_btnBrowseSource->setToolTip(tr("Open a video"));
  // The browse buttons have no caption, so a screen reader needs this name to announce them.
  m_btnBrowseSource->setAccessibleName(tr("Open a video"));
  m_btnBrowseOutput->SetIcons(ProgramIcon(kOutputFolderIconId), QIcon());
  m_btnBrowseOutput->SetIconPixelSize(16);
  m_btnBrowseOutput->SetIconAbove(true);
  m_btnBrowseOutput->SetTransparent(true);
  m_btnBrowseOutput->setToolTip(tr("Select output folder"));
  m_btnBrowseOutput->setAccessibleName(tr("Select output folder"));

  // Enter must not press whichever button has the focus: the window has no default action.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

}  // namespace quillet::ui
