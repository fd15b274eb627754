// The main window's controls, each at its place from the window's layout in dialog units.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "ui/kit/color_label.h"
#include "ui/kit/color_slider.h"
#include "ui/kit/control_id.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_library.h"
#include "ui/kit/num_edit.h"
#include "ui/kit/num_spin_ctrl.h"
#include "ui/kit/program_resources.h"
#include "ui/main_dlg.h"
#include "ui/main_window_ids.h"

namespace quillet::ui {
namespace {

template <typename W>
W* Place(W* widget, int id, int x, int y, int width, int height) {
  if (id != 0) SetControlId(widget, id);
  widget->setGeometry(DluRect(x, y, width, height));
  return widget;
}

QLabel* StaticText(QWidget* parent, const char* text, int x, int y, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(DluRect(x, y, width, height + 2));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

void EtchedLine(QWidget* parent, int x, int y, int width, int height) {
  auto* line = new QFrame(parent);
  line->setFrameShape(width == 1 ? QFrame::VLine : QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  QRect area = DluRect(x, y, width, height);
  // A one-unit line would be two pixels wide; the etched look needs exactly that.
  line->setGeometry(area);
}

QGroupBox* Frame(QWidget* parent, const char* title, int x, int y, int width, int height) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  group->setGeometry(DluRect(x, y, width, height));
  group->lower();
  return group;
}

QComboBox* DropDownList(QWidget* parent, int id, int x, int y, int width) {
  auto* box = Place(new QComboBox(parent), id, x, y, width, 12);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMaxVisibleItems(20);
  return box;
}

QLineEdit* ReadOnlyField(QWidget* parent, int id, int x, int y, int width, int height) {
  auto* field = Place(new QLineEdit(parent), id, x, y, width, height);
  field->setReadOnly(true);
  return field;
}

}  // namespace

void MainDlg::CreateControls() {
  setFixedSize(DluX(kWindowWidthDlu), DluY(kWindowHeightDlu));
  CreateToolbar();
  CreateVideoArea();
  CreateFilesGroup();
  CreateSplitModeGroup();
  CreateOutputSettingsGroup();
  CreateProgressGroup();
}

void MainDlg::CreateToolbar() {
  auto toolbarButton = [this](int id, const char* caption, int x) {
    auto* button = Place(new IconButton(this), id, x, 2, 42, 40);
    button->setText(QString::fromUtf8(caption));
    return button;
  };
  m_btnOpen = toolbarButton(id::kOpen, "&Open", 7);
  m_btnSplit = toolbarButton(id::kSplit, "&Split", 65);
  m_btnSettings = toolbarButton(id::kSettings, "Se&ttings", 123);
  m_btnAbout = toolbarButton(id::kAbout, "A&bout", 235);
  m_btnHome = toolbarButton(id::kHome, "Ho&me", 293);
  m_btnHelp = toolbarButton(id::kHelp, "&Help", 351);
  m_btnExit = toolbarButton(id::kExit, "E&xit", 411);
  EtchedLine(this, 115, 9, 1, 30);
  EtchedLine(this, 402, 8, 1, 30);
  EtchedLine(this, 7, 44, 519, 1);
}

void MainDlg::CreateVideoArea() {
  placeholder_ = Place(new QLabel(this), control::kPlaceholderPicture, 7, 51, 240, 149);
  placeholder_->setGeometry(kVideoAreaX, kVideoAreaY, kVideoAreaWidth, kVideoAreaHeight);
  placeholder_->setPixmap(PlaceholderPicture().scaled(placeholder_->size(),
                                                      Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
  placeholder_->setAlignment(Qt::AlignCenter);

  auto timeLabel = [this](int id, int x) {
    auto* label = Place(new ColorLabel(this), id, x, 202, 34, 8);
    label->setText(kZeroTimeText);
    return label;
  };
  m_lblTimelineStart = timeLabel(id::kTimelineStartLabel, 7);
  m_lblPosition = timeLabel(control::kPositionLabel, 118);
  m_lblPosition->setAlignment(Qt::AlignCenter);
  m_lblDuration = timeLabel(control::kDurationLabel, 213);
  m_lblDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Frame(this, "", 7, 212, 240, 71);
  m_lblRange = Place(new ColorLabel(this), control::kRangeLabel, 22, 223, 209, 8);
  m_lblRange->setAlignment(Qt::AlignCenter);
  m_lblRange->setText(kNoRangeText);
  m_sliderTimeline = Place(new ColorSlider(this), control::kTimeline, 14, 235, 226, 29);
  m_sliderTimeline->setTickPosition(QSlider::TicksAbove);

  auto playerButton = [this](int id, int x) {
    return Place(new IconButton(this), id, x, 263, 14, 14);
  };
  m_btnPlay = playerButton(control::kPlayButton, 22);
  m_btnPause = playerButton(control::kPauseButton, 43);
  m_btnStopPlay = playerButton(control::kStopPlayButton, 64);
  m_btnPlayerCmd8 = playerButton(control::kFrameBackwardButton, 83);
  m_btnPlayerCmd7 = playerButton(control::kFrameForwardButton, 102);
  m_btnPlayerCmd8->hide();
  m_btnPlayerCmd7->hide();
  m_btnMarkStart = playerButton(id::kMarkStart, 160);
  m_btnMarkEnd = playerButton(id::kMarkEnd, 190);
  m_btnClearMark = playerButton(id::kClearMark, 220);
}

void MainDlg::CreateFilesGroup() {
  Frame(this, "", 253, 47, 275, 46);
  StaticText(this, "Source File:", 264, 59, 46, 8);
  sourceField_ = ReadOnlyField(this, control::kSourceField, 313, 56, 192, 14);
  m_btnBrowseSource = Place(new IconButton(this), id::kBrowseSource, 506, 55, 18, 16);
  StaticText(this, "Output Folder:", 264, 77, 46, 8);
  outputField_ = ReadOnlyField(this, id::kOutputField, 313, 74, 192, 14);
  m_btnBrowseOutput = Place(new IconButton(this), id::kBrowseOutput, 506, 73, 18, 16);
}

void MainDlg::CreateSplitModeGroup() {
  Frame(this, "Splitting Mode", 253, 97, 275, 83);
  struct ModeRow {
    int id;
    const char* text;
    int x, y, width;
  };
  const ModeRow rows[] = {
      {control::kModeOneBlock, "Split the marked range into one block. ", 272, 110, 164},
      {control::kModeClips, "Split the marked range into ", 272, 127, 97},
      {control::kModeSeconds, "Split the marked range every ", 272, 144, 104},
      {control::kModeMegabytes, "Split the marked range every ", 272, 161, 106},
  };
  for (int i = 0; i < 4; ++i) {
    modeButtons_[i] = Place(new QRadioButton(QString::fromUtf8(rows[i].text), this), rows[i].id,
                            rows[i].x, rows[i].y, rows[i].width, 10);
  }

  auto numberField = [this](int editId, int x, int y, int width, CNumEdit*& edit,
                            CNumSpinCtrl*& spin, int spinId, double high) {
    edit = Place(new CNumEdit(this), editId, x, y, width, 12);
    spin = new CNumSpinCtrl(this);
    SetControlId(spin, spinId);
    spin->SetBuddy(edit);
    spin->SetRange(1, high);
    spin->SetDelta(1);
    spin->AlignToBuddy();
  };
  numberField(control::kClipsField, 372, 126, 26, m_editClips, m_spinClips, id::kClipsSpin, 99);
  numberField(control::kSecondsField, 378, 143, 34, m_editSeconds, m_spinSeconds,
              id::kSecondsSpin, 36000);
  numberField(control::kMegabytesField, 378, 159, 34, m_editMB, m_spinMB, id::kMegabytesSpin,
              2048);
  Place(new QLabel("clips.", this), control::kClipsUnit, 401, 128, 25, 8);
  Place(new QLabel("seconds.", this), control::kSecondsUnit, 416, 146, 33, 8);
  Place(new QLabel("MB.", this), control::kMegabytesUnit, 419, 160, 12, 8);
}

void MainDlg::CreateOutputSettingsGroup() {
  Frame(this, "Output Settings", 253, 186, 275, 97);
  StaticText(this, "Output Format:", 260, 200, 54, 8);
  m_cmbOutputFormat = DropDownList(this, control::kOutputFormatList, 316, 198, 205);

  StaticText(this, "Video Quality:", 260, 216, 54, 8);
  m_cmbVideoQuality = DropDownList(this, control::kVideoQualityList, 316, 214, 85);
  sizeLabel_ = StaticText(this, "Width/Height:", 405, 216, 46, 8);
  SetControlId(sizeLabel_, id::kSizeLabel);
  m_cmbVideoSize = DropDownList(this, control::kVideoSizeList, 452, 214, 69);
  discLabelField_ = Place(new QLineEdit(this), control::kDiscLabelField, 452, 214, 69, 12);
  discLabelField_->hide();

  frameRateLabel_ = StaticText(this, "FrameRate:", 260, 232, 54, 8);
  SetControlId(frameRateLabel_, id::kFrameRateLabel);
  m_cmbFrameRate = DropDownList(this, control::kFrameRateList, 316, 230, 85);
  m_cmbTvType = DropDownList(this, control::kTvTypeList, 316, 230, 85);
  m_cmbTvType->hide();
  StaticText(this, "Aspect Ratio:", 405, 232, 46, 8);
  m_cmbAspect = DropDownList(this, control::kAspectList, 452, 230, 69);

  StaticText(this, "Audio Quality:", 260, 248, 54, 8);
  m_cmbAudioQuality = DropDownList(this, control::kAudioQualityList, 316, 246, 85);

  m_chkLetterBox = Place(new QCheckBox("Add letter box to keep aspect ratio", this),
                         control::kLetterBoxCheck, 260, 266, 150, 10);
  auto* advanced = Place(new QPushButton("Advanced...", this), control::kAdvancedButton, 466,
                         263, 55, 14);
  advanced->setAutoDefault(false);
}

void MainDlg::CreateProgressGroup() {
  Frame(this, "Progress", 7, 289, 521, 47);
  m_progress = Place(new QProgressBar(this), control::kProgressBar, 13, 307, 474, 14);
  m_progress->setTextVisible(false);
  m_progress->setRange(0, 0x7fff);
  m_progress->setValue(0);
  auto* stop = Place(new QPushButton("Stop", this), control::kStopButton, 490, 307, 33, 14);
  stop->setAutoDefault(false);
  stop->setEnabled(false);
  Place(new QLabel(this), control::kPhaseLabel, 13, 323, 290, 8);
  auto* time = Place(new QLabel(this), control::kTimeLabel, 314, 323, 173, 8);
  time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MainDlg::SetUpButtons() {
  const bool temo = ctx_.product.makerName.rfind("Temo", 0) == 0;
  struct ToolbarIcon {
    IconButton* button;
    int normal;
    int hover;
    const char* tip;
  };
  const ToolbarIcon toolbar[] = {
      {m_btnAbout, 512, 513, "About"},
      {m_btnHome, 508, 509, "Visit our homepage"},
      {m_btnHelp, 506, 507, "Help"},
      {m_btnOpen, 500, 501, "Open a video file..."},
      {m_btnSplit, 502, 503, "Start Splitting"},
      {m_btnExit, 504, 505, "Exit"},
      {m_btnSettings, 510, 511, "Settings..."},
  };
  auto icon = [this](int id) { return m_hIconLib ? m_hIconLib->Icon(id) : QIcon(); };
  for (const ToolbarIcon& t : toolbar) {
    t.button->SetIcons(icon(t.normal), temo ? icon(t.hover) : icon(t.normal));
    t.button->SetIconPixelSize(48);
    t.button->SetIconAbove(true);
    t.button->SetTransparent(true);
    t.button->SetBorder(!temo);
    t.button->setToolTip(t.tip);
  }
  const ToolbarIcon player[] = {
      {m_btnPlay, 517, 517, "Play"},
      {m_btnPause, 516, 516, "Pause"},
      {m_btnStopPlay, 518, 518, "Stop"},
      {m_btnMarkStart, 519, 519, "Mark Start Point"},
      {m_btnMarkEnd, 520, 520, "Mark End Point"},
      {m_btnClearMark, 521, 521, "Clear Mark"},
  };
  for (const ToolbarIcon& p : player) {
    p.button->SetIcons(icon(p.normal), icon(p.hover));
    p.button->SetIconPixelSize(16);
    p.button->SetTransparent(true);
    p.button->setToolTip(p.tip);
  }
  m_btnBrowseSource->SetIcons(ProgramIcon(kOpenVideoIconId), QIcon());
  m_btnBrowseSource->SetIconPixelSize(16);
  m_btnBrowseSource->SetIconAbove(true);
  m_btnBrowseSource->SetTransparent(true);
  m_btnBrowseSource->setToolTip("Open a video");
  m_btnBrowseOutput->SetIcons(ProgramIcon(kOutputFolderIconId), QIcon());
  m_btnBrowseOutput->SetIconPixelSize(16);
  m_btnBrowseOutput->SetIconAbove(true);
  m_btnBrowseOutput->SetTransparent(true);
  m_btnBrowseOutput->setToolTip("Select output folder");

  // Enter must not press whichever button has the focus: the window has no default action.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

}  // namespace quillet::ui
