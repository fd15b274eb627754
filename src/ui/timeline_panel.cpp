// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/timeline_panel.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/format_text.h"
#include "core/frame_grid.h"
#include "core/time_text.h"
#include "player/player_bridge.h"
#include "player/player_params.h"
#include "player/player_window.h"
#include "ui/kit/color_label.h"
#include "ui/kit/color_slider.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_library.h"
#include "media/strip_cache.h"
#include "ui/main_window_ids.h"
#include "engine/point_segments.h"
#include "ui/cut_point_dialog.h"
#include "ui/cut_point_finder.h"
#include "ui/segment_list.h"
#include "ui/strip_loader.h"
#include "ui/timeline_strip_view.h"
#include "ui/qt_text.h"
#include "ui/time_field.h"
#include "ui/window_parts.h"

namespace quillet::ui {
namespace {

using namespace parts;

// Builds the panel under the video and keeps what the user does there: the marked range, the
// segments and the cut points of the open video. SetVideo says which video that is, and the
// actions on marks, segments and searches do nothing while none is open. Buttons, typed times and
// a chosen segment change marks_, and ShowMarkedRange then draws it and emits marksChanged.
// Playing and seeking are asked for by signals carrying a slider position from 0 to
// kTimelineScale; ShowFrame takes the answer, the time of the picture really shown. Pictures,
// sound and found points arrive later, through signals of the strip loader and the finder.
const QColor kTimeLabelColour(20, 20, 255);

// Maps a time to its share of the scale, cut toward zero: 30 s of 120 s gives a quarter of
// kTimelineScale. A duration of 0 makes the product infinite or not a number, which must not be
// cast to int, so it gives 0. The result is not clamped to the scale.
int SelectionPoint(double seconds, double duration) {
  const double point = (1.0 / duration) * seconds * kTimelineScale;
  if (!std::isfinite(point)) return 0;
  return static_cast<int>(std::trunc(point));
}

// To the nearest tenth, as the split itself counts (the time text alone truncates): a range
// of 2.96 s reads 3.0, not 2.9.
std::string RoundedTimeText(double seconds) {
  // The small lift keeps a rounded 2.0 from printing as 1.9 after its binary conversion.
  return FormatTimeText(std::floor(seconds * 10.0 + 0.5) / 10.0 + 1e-6);
}

// Each figure is rounded by itself, so the length can differ by a tenth from the two times beside
// it: 1.04 to 2.96 reads 1.0, 3.0 and 1.9.
QString RangeText(const MarkedRange& marks) {
  return FromStd(FormatText("%s <--------> %s = %s", RoundedTimeText(marks.start).c_str(),
                            RoundedTimeText(marks.end).c_str(),
                            RoundedTimeText(marks.end - marks.start).c_str()));
}

}  // namespace

// CreateControls has to come first, because the other steps use the widgets it makes.
TimelinePanel::TimelinePanel(const IconLibrary* icons, QWidget* parent) : QWidget(parent) {
  CreateControls();
  SetUpButtons(icons);
  ConnectHandlers();
  SetUpScale();
  SetSelection(0, 0);
}

// Fills one column from top to bottom: the three time labels, a group with the range, slider,
// strip, buttons and mark fields, and the segment list. Widgets made without a parent get theirs
// when their layout joins one that belongs to a widget, which then owns and deletes them.
void TimelinePanel::CreateControls() {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DluY(2));

  auto timeLabel = [](int id) {
    auto* label = Named(new ColorLabel, id);
    label->setText(kZeroTimeText);
    label->setFixedHeight(DluY(8) + 2);
    label->SetTextColor(kTimeLabelColour);
    return label;
  };
  auto* times = new QHBoxLayout;
  startLabel_ = timeLabel(id::kTimelineStartLabel);
  positionLabel_ = timeLabel(control::kPositionLabel);
  positionLabel_->setAlignment(Qt::AlignCenter);
  durationLabel_ = timeLabel(control::kDurationLabel);
  durationLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  times->addWidget(startLabel_, 1);
  times->addWidget(positionLabel_, 1);
  times->addWidget(durationLabel_, 1);
  column->addLayout(times);

  auto* group = new QGroupBox;
  group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* inside = new QVBoxLayout(group);
  inside->setContentsMargins(DluX(7), DluY(6), DluX(7), DluY(3));
  inside->setSpacing(0);
  rangeLabel_ = Named(new ColorLabel, control::kRangeLabel);
  rangeLabel_->setAlignment(Qt::AlignCenter);
  rangeLabel_->setText(kNoRangeText);
  rangeLabel_->SetTextColor(kTimeLabelColour);
  inside->addWidget(rangeLabel_);
  slider_ = Named(new ColorSlider, control::kTimeline);
  slider_->setTickPosition(QSlider::TicksAbove);
  slider_->setFixedHeight(DluY(29));
  slider_->setToolTip(tr("Marks above the bar: the scale, a mark every tenth of the video.\n"
                         "Orange marks below it: key frames, where a copied clip can start."));
  inside->addWidget(slider_);
  strip_ = new TimelineStripView;
  strip_->setObjectName("timelineStrip");
  strip_->hide();  // nothing to show before a video opens
  inside->addWidget(strip_);
  stripLoader_ = new StripLoader(media::StripCacheFolder(), this);
  connect(stripLoader_, &StripLoader::pictureReady, strip_, &TimelineStripView::SetPicture);
  connect(stripLoader_, &StripLoader::soundReady, strip_,
          [this](const std::vector<float>& peaks) { strip_->SetSoundPeaks(peaks); });
  // eventFilter hears of each move and resize of the two, and lines the strip up with the slider
  // again.
  slider_->installEventFilter(this);
  strip_->installEventFilter(this);
  // With this policy the strip emits a signal for a right click instead of handling it, giving the
  // point in its own coordinates.
  strip_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(strip_, &QWidget::customContextMenuRequested, this, &TimelinePanel::ShowStripMenu);
  finder_ = new CutPointFinder(this);
  // The percentage is cut, not rounded: a fraction of 0.427 reads 42%. A negative `left` stands
  // for no estimate, and the time is then left out.
  connect(finder_, &CutPointFinder::progressed, this, [this](double fraction, double left) {
    QString text = tr("%1: %2%").arg(findingWhat_).arg(static_cast<int>(fraction * 100));
    if (left >= 0) text += tr(", %1 left").arg(FromStd(FormatTimeText(left)));
    strip_->SetStatusText(text);
  });
  // After an error or a stop the earlier cut points stay as they were; only a search that ran to
  // its end replaces them.
  connect(finder_, &CutPointFinder::finished, this,
          [this](const std::vector<double>& points, bool stopped, const QString& error) {
            strip_->SetStatusText({});
            findingWhat_.clear();
            if (!error.isEmpty()) {
              strip_->SetStatusText(tr("No cut points: %1").arg(error));
              return;
            }
            if (stopped) return;
            cutPoints_ = points;
            // RemoveCurrentCutPoint erases the same index from both lists, so the two must keep
            // the same order.
            foundPoints_ = finder_->Found();
            currentCutPoint_ = -1;
            ShowFoundPoints();
          });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(DluX(7));
  auto playerButton = [](int id) { return Sized(new IconButton, id, 14, 14); };
  play_ = playerButton(control::kPlayButton);
  pause_ = playerButton(control::kPauseButton);
  stop_ = playerButton(control::kStopPlayButton);
  frameBack_ = playerButton(control::kFrameBackwardButton);
  frameOn_ = playerButton(control::kFrameForwardButton);
  // The frame buttons start hidden, and a hidden widget takes no room in the layout.
  frameBack_->hide();
  frameOn_->hide();
  markStart_ = playerButton(id::kMarkStart);
  markEnd_ = playerButton(id::kMarkEnd);
  clearMark_ = playerButton(id::kClearMark);
  buttons->addSpacing(DluX(8));
  for (IconButton* button : {play_, pause_, stop_, frameBack_, frameOn_}) {
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  buttons->addWidget(markStart_);
  // The layout already puts its own spacing between two buttons, so only the rest is added and the
  // gap comes to DluX(16).
  buttons->addSpacing(DluX(16) - buttons->spacing());
  buttons->addWidget(markEnd_);
  buttons->addSpacing(DluX(16) - buttons->spacing());
  buttons->addWidget(clearMark_);
  inside->addLayout(buttons);

  // The marks as times, to type or to step frame by frame.
  auto* marks = new QHBoxLayout;
  marks->setSpacing(DluX(3));
  markStartField_ = Named(new TimeField, id::kMarkStartField);
  markEndField_ = Named(new TimeField, id::kMarkEndField);
  marks->addWidget(new QLabel(tr("Start:")));
  marks->addWidget(markStartField_);
  marks->addStretch(1);
  addSegment_ = Named(new QToolButton, id::kAddSegmentButton);
  addSegment_->setText(tr("+ Segment"));
  addSegment_->setAutoRaise(true);
  addSegment_->setToolTip(tr("Add the marked range as a segment (A)"));
  marks->addWidget(addSegment_);
  addToQueue_ = Named(new QToolButton, id::kAddToQueueButton);
  addToQueue_->setText(tr("+ Queue"));
  addToQueue_->setAutoRaise(true);
  addToQueue_->setToolTip(
      tr("Add the open file to the queue with its range, segments and output choices (Q)"));
  marks->addWidget(addToQueue_);
  marks->addStretch(1);
  marks->addWidget(new QLabel(tr("End:")));
  marks->addWidget(markEndField_);
  inside->addSpacing(DluY(2));
  inside->addLayout(marks);
  column->addWidget(group);
  segmentList_ = new SegmentList;
  column->addWidget(segmentList_);
  // The window's keys of the video work while the panel has the focus.
  setFocusProxy(slider_);
}

// Gives the picture buttons their icon, tooltip and accessible name from one table. Without an
// icon library they get an empty icon but keep their texts.
void TimelinePanel::SetUpButtons(const IconLibrary* icons) {
  struct ButtonIcon {
    IconButton* button;
    int icon;
    const char* tip;
  };
  // QT_TR_NOOP only marks a text for the translation tools; tr in the loop below looks up the
  // translation.
  const ButtonIcon table[] = {
      {play_, 517, QT_TR_NOOP("Play")},
      {pause_, 516, QT_TR_NOOP("Pause")},
      {stop_, 518, QT_TR_NOOP("Stop")},
      {markStart_, 519, QT_TR_NOOP("Mark Start Point")},
      {markEnd_, 520, QT_TR_NOOP("Mark End Point")},
      {clearMark_, 521, QT_TR_NOOP("Clear Mark")},
  };
  for (const ButtonIcon& b : table) {
    const QIcon icon = icons != nullptr ? icons->Icon(b.icon) : QIcon();
    b.button->SetIcons(icon, icon);
    b.button->SetIconPixelSize(16);
    b.button->SetTransparent(true);
    b.button->setToolTip(tr(b.tip));
    // A picture alone says nothing to a screen reader.
    b.button->setAccessibleName(tr(b.tip));
  }
  // Enter must not press a button that has the focus: the window has no default action.
  for (IconButton* button : {play_, pause_, stop_, frameBack_, frameOn_, markStart_, markEnd_,
                             clearMark_}) {
    button->setAutoDefault(false);
  }
  slider_->setToolTip(
      tr("Click to go there. Left/Right: one frame; Shift: one second; Ctrl: ten seconds; "
         "Home/End: start/end"));
  const QString fieldTip = tr(" (hh:mm:ss.fff; Up/Down: one frame)");
  markStartField_->setToolTip(tr("Start of the marked range") + fieldTip);
  markEndField_->setToolTip(tr("End of the marked range") + fieldTip);
  slider_->setAccessibleName(tr("Timeline"));
  markStartField_->setAccessibleName(tr("Start of the marked range"));
  markEndField_->setAccessibleName(tr("End of the marked range"));
}

// Clicks meant for the player go on as the panel's own signals, while those on marks and segments
// are handled here before the outcome is reported.
void TimelinePanel::ConnectHandlers() {
  connect(play_, &QPushButton::clicked, this, &TimelinePanel::playClicked);
  connect(pause_, &QPushButton::clicked, this, &TimelinePanel::pauseClicked);
  connect(stop_, &QPushButton::clicked, this, &TimelinePanel::stopClicked);
  connect(frameBack_, &QPushButton::clicked, this, [this] { emit frameStepClicked(false); });
  connect(frameOn_, &QPushButton::clicked, this, [this] { emit frameStepClicked(true); });
  connect(markStart_, &QPushButton::clicked, this, &TimelinePanel::MarkStartAtThumb);
  connect(markEnd_, &QPushButton::clicked, this, &TimelinePanel::MarkEndAtThumb);
  connect(clearMark_, &QPushButton::clicked, this, &TimelinePanel::ClearMarks);
  connect(addSegment_, &QToolButton::clicked, this, &TimelinePanel::AddMarksAsSegment);
  connect(addToQueue_, &QToolButton::clicked, this, &TimelinePanel::addToQueueClicked);
  // The copy filed under the path is what SetVideo brings back when the user returns to this
  // video. With no video open there is no path to file it under.
  connect(segmentList_, &SegmentList::segmentsChanged, this, [this] {
    if (video_.open) segmentsByVideo_[video_.path] = segmentList_->Segments();
    ShowSegmentsOnSlider();
    emit segmentsChanged();
  });
  connect(segmentList_, &SegmentList::joinChanged, this, &TimelinePanel::segmentsChanged);
  connect(segmentList_, &SegmentList::segmentChosen, this, &TimelinePanel::OnSegmentChosen);
  connect(segmentList_, &SegmentList::importRequested, this, &TimelinePanel::ImportSegments);
  connect(segmentList_, &SegmentList::exportRequested, this, &TimelinePanel::ExportSegments);
  connect(slider_, &ColorSlider::segmentEdgeMoved, this, &TimelinePanel::OnSegmentEdgeMoved);
  connect(slider_, &QSlider::sliderMoved, this, &TimelinePanel::OnSliderMoved);
  connect(slider_, &QSlider::sliderReleased, this, &TimelinePanel::thumbReleased);
  connect(slider_, &QAbstractSlider::actionTriggered, this, &TimelinePanel::OnSliderAction);
  connect(markStartField_, &TimeField::timeEntered, this,
          [this](double seconds) { TypeMark(true, seconds); });
  connect(markEndField_, &TimeField::timeEntered, this,
          [this](double seconds) { TypeMark(false, seconds); });
}

// May be called again for the same video, for instance with a better known length. Only a change
// of path or of the open flag counts as a new video; otherwise the segments, cut points and strip
// stay, and just the details and mark fields are renewed. marks_ is not changed here: AdoptMarks
// or SetMarks does that.
void TimelinePanel::SetVideo(const TimelineVideo& video) {
  // Told as a video opens: the last picture reported is not one of it.
  shownFrame_ = {};
  // Otherwise the next picture reported could move a mark on account of a time typed earlier.
  typedMark_.pending = false;
  // Compared before video_ is overwritten, since afterwards the two would be equal.
  const bool newVideo = video.path != video_.path || video.open != video_.open;
  video_ = video;
  ShowMarkFields();
  if (!newVideo) return;
  // Each video keeps its own segments while the window runs.
  const auto kept = segmentsByVideo_.find(video.path);
  std::vector<Segment> segments;
  if (video.open && kept != segmentsByVideo_.end()) {
    for (const Segment& segment : kept->second) {
      // Segments that end past the video are left out, with a millisecond of play for rounding: in
      // a 60 s video an end of 60.0005 stays and one of 60.01 goes. While the length is not known,
      // each is kept.
      if (!(video.duration > 0) || segment.end <= video.duration + 1e-3) segments.push_back(segment);
    }
  }
  segmentList_->SetSegments(std::move(segments), video.duration);
  ShowSegmentsOnSlider();
  // A search on the earlier file must not put its points on this video's strip.
  finder_->Stop();
  findingWhat_.clear();
  cutPoints_.clear();
  foundPoints_.clear();
  currentCutPoint_ = -1;
  strip_->Clear(video.duration);
  strip_->setVisible(video.open && !video.path.empty());
  if (video.open && !video.path.empty()) {
    // Start ends the work on the earlier video by itself, so Stop is needed only when no other
    // follows.
    stripLoader_->Start(video.path);
  } else {
    stripLoader_->Stop();
  }
}

// Takes points given from outside, which have a time but no kind or extent. Each is entered as a
// scene change whose further times equal the point itself, so that MakeSegmentsOfCutPoints can use
// it like a found one.
void TimelinePanel::ShowCutPoints(std::vector<double> seconds, int current) {
  cutPoints_ = std::move(seconds);
  foundPoints_.clear();
  for (const double t : cutPoints_) foundPoints_.push_back({t, media::CutPointKind::kScene, t, t});
  currentCutPoint_ = current;
  ShowFoundPoints();
}

// To be called after each change to cutPoints_ or currentCutPoint_. An index past the end of the
// list becomes -1, which stands for no current point.
void TimelinePanel::ShowFoundPoints() {
  if (currentCutPoint_ >= static_cast<int>(cutPoints_.size())) currentCutPoint_ = -1;
  strip_->SetCutPoints(cutPoints_, currentCutPoint_);
}

void TimelinePanel::FindCutPoints(int kind) {
  FindCutPoints(kind, lastSettings_);
}

// Opens with the kind and settings of the last search. The call returns at once; the search begins
// when the dialog asks for it, and FindCutPoints then checks the video and the lock again, as
// either may have changed meanwhile.
void TimelinePanel::ShowFindDialog() {
  if (!video_.open || video_.path.empty() || locked_) return;
  auto* dialog = new CutPointDialog(lastKind_, lastSettings_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &CutPointDialog::findRequested, this,
          [this](int kind, const media::CutPointSettings& settings) {
            FindCutPoints(kind, settings);
          });
  dialog->open();
}

// Replaces the whole segment list instead of adding to it. It works from foundPoints_, because
// cutPoints_ holds only the times. Without a frame rate a frame counts as 0.04 s.
void TimelinePanel::MakeSegmentsOfCutPoints() {
  if (foundPoints_.empty() || !video_.open || locked_) return;
  const double frame = video_.frameRate > 0 ? 1.0 / video_.frameRate : 0.04;
  segmentList_->Replace(SegmentsFromCutPoints(foundPoints_, video_.duration, frame));
}

// Starts a search and returns; its points come through the finder's finished signal, and until
// then the earlier ones stay on the strip. Kind and settings are remembered for the next dialog
// and for the menu's direct searches.
void TimelinePanel::FindCutPoints(int kind, const media::CutPointSettings& settings) {
  if (!video_.open || video_.path.empty() || locked_) return;
  // A kind outside 0 to 2 is pulled to the nearer end, so 7 becomes 2 and the index into kFinding
  // below stays inside the table.
  lastKind_ = static_cast<media::CutPointKind>(std::clamp(kind, 0, 2));
  lastSettings_ = settings;
  // Indexed by the number of the kind, so the texts must stand in the order of
  // media::CutPointKind.
  static const char* const kFinding[] = {QT_TR_NOOP("Finding scene changes"),
                                         QT_TR_NOOP("Finding black stretches"),
                                         QT_TR_NOOP("Finding silences")};
  findingWhat_ = tr(kFinding[std::clamp(kind, 0, 2)]);
  strip_->SetStatusText(findingWhat_);
  finder_->Start(video_.path, lastKind_, settings);
}

void TimelinePanel::StopFindingCutPoints() { finder_->Stop(); }

// Moves to the nearest cut point after or before the picture shown and makes it the current one.
// Both loops take the first match, which is the nearest only while cutPoints_ is in ascending
// order. Returns false and changes nothing when there are no points, no known length, or none on
// that side.
bool TimelinePanel::StepToCutPoint(bool forward) {
  if (cutPoints_.empty() || !(video_.duration > 0)) return false;
  // From the frame shown, not from the thumb's rounded position: a point on the next frame
  // is still "after".
  const double from = ThumbFrameSeconds();
  // Half a frame of play keeps the point already shown from being found again. At 25 frames a
  // second that is 0.02 s: going forward from 10.00, a point at 10.01 is passed over and one at
  // 10.04 is taken.
  const double frame = video_.frameRate > 0 ? 0.5 / video_.frameRate : 1e-3;
  int found = -1;
  if (forward) {
    for (std::size_t i = 0; i < cutPoints_.size() && found < 0; ++i) {
      if (cutPoints_[i] > from + frame) found = static_cast<int>(i);
    }
  } else {
    // The test comes before the decrement takes effect, so the body sees size - 1 down to 0, and
    // the unsigned index is not used once it has wrapped.
    for (std::size_t i = cutPoints_.size(); i-- > 0 && found < 0;) {
      if (cutPoints_[i] < from - frame) found = static_cast<int>(i);
    }
  }
  if (found < 0) return false;
  currentCutPoint_ = found;
  ShowFoundPoints();
  TellNearestCopyStart();
  const double seconds = cutPoints_[static_cast<std::size_t>(found)];
  // Rounded to the nearest position, unlike SelectionPoint, which cuts. A point past the reported
  // length goes to the right end.
  emit seekRequested(static_cast<int>(
      std::lround(std::clamp(seconds / video_.duration, 0.0, 1.0) * kTimelineScale)));
  return true;
}

// Tells the user how far a copied clip's start would lie from the current cut point. The search by
// halves needs keyFrameSeconds_ in ascending order. Without key frames or a current point nothing
// is said.
void TimelinePanel::TellNearestCopyStart() {
  if (keyFrameSeconds_.empty() || currentCutPoint_ < 0 ||
      currentCutPoint_ >= static_cast<int>(cutPoints_.size())) {
    return;
  }
  const double point = cutPoints_[static_cast<std::size_t>(currentCutPoint_)];
  // A copied clip starts on the first key frame at or after its start.
  const auto next = std::lower_bound(keyFrameSeconds_.begin(), keyFrameSeconds_.end(), point - 1e-6);
  // With key frames at 0, 4 and 8 s, a point at 5 gives 8, three seconds later. A point at 9 has
  // none after it and falls back to 8, one second earlier.
  const double start = next != keyFrameSeconds_.end() ? *next : keyFrameSeconds_.back();
  const QString text =
      std::fabs(start - point) < 1e-3
          ? tr("A copy cuts here: this point is a key frame")
          : (start > point ? tr("A copy cuts at the key frame of %1, %2 s later")
                           : tr("A copy cuts at the key frame of %1, %2 s earlier"))
                .arg(FromStd(FormatPreciseTime(start)))
                .arg(std::fabs(start - point), 0, 'f', 2);
  strip_->SetStatusText(text);
  strip_->setToolTip(text);
  // Said for a moment over the pictures; the tooltip keeps it.
  QTimer::singleShot(4000, strip_, [strip = strip_, text] {
    // Only this message is cleared: a search or a further step may have put another text there in
    // the meantime.
    if (strip->StatusText() == text) strip->SetStatusText({});
  });
}

// Takes the point out of both lists, so that they stay in step. No point is current afterwards, so
// a second call does nothing until another one is chosen.
void TimelinePanel::RemoveCurrentCutPoint() {
  if (currentCutPoint_ < 0 || currentCutPoint_ >= static_cast<int>(cutPoints_.size())) return;
  cutPoints_.erase(cutPoints_.begin() + currentCutPoint_);
  if (currentCutPoint_ < static_cast<int>(foundPoints_.size())) {
    foundPoints_.erase(foundPoints_.begin() + currentCutPoint_);
  }
  currentCutPoint_ = -1;
  ShowFoundPoints();
}

void TimelinePanel::RemoveCutPoints() {
  cutPoints_.clear();
  foundPoints_.clear();
  currentCutPoint_ = -1;
  ShowFoundPoints();
}

// The points are kept while splitting at them is off; the caller just gets an empty list.
std::vector<double> TimelinePanel::SplitPoints() const {
  return splitAtCutPoints_ ? cutPoints_ : std::vector<double>{};
}

void TimelinePanel::SetSplitAtCutPoints(bool on) { splitAtCutPoints_ = on; }

// Entries are enabled by the state at the moment the menu opens. That state may change before the
// user chooses, so the methods for searching and for making segments check the video and the lock
// again themselves.
void TimelinePanel::ShowStripMenu(const QPoint& at) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool searchable = video_.open && !video_.path.empty() && !locked_;
  const bool finding = finder_->Busy();
  QAction* scenes = menu->addAction(tr("Find Scene Changes"));
  QAction* black = menu->addAction(tr("Find Black Stretches"));
  QAction* silence = menu->addAction(tr("Find Silences"));
  for (QAction* action : {scenes, black, silence}) action->setEnabled(searchable && !finding);
  QAction* choose = menu->addAction(tr("Find Cut Points..."));
  choose->setEnabled(searchable && !finding);
  QAction* stop = menu->addAction(tr("Stop Finding"));
  stop->setEnabled(finding);
  menu->addSeparator();
  QAction* removeOne = menu->addAction(tr("Remove This Cut Point (Delete)"));
  removeOne->setEnabled(currentCutPoint_ >= 0);
  QAction* removeAll = menu->addAction(tr("Remove All Cut Points"));
  removeAll->setEnabled(!cutPoints_.empty());
  QAction* toSegments = menu->addAction(tr("Make Segments of the Cut Points"));
  toSegments->setEnabled(!cutPoints_.empty() && !locked_);
  QAction* splitAt = menu->addAction(tr("Split at the Cut Points"));
  splitAt->setCheckable(true);
  splitAt->setChecked(splitAtCutPoints_);
  // Non-modal: the menu's choice arrives as a signal, the window's loop keeps running.
  connect(menu, &QMenu::triggered, this, [=, this](QAction* chosen) {
    if (chosen == scenes) FindCutPoints(static_cast<int>(media::CutPointKind::kScene));
    if (chosen == black) FindCutPoints(static_cast<int>(media::CutPointKind::kBlack));
    if (chosen == silence) FindCutPoints(static_cast<int>(media::CutPointKind::kSilence));
    if (chosen == choose) ShowFindDialog();
    if (chosen == stop) StopFindingCutPoints();
    if (chosen == toSegments) MakeSegmentsOfCutPoints();
    if (chosen == removeOne) RemoveCurrentCutPoint();
    if (chosen == removeAll) RemoveCutPoints();
    // A checkable action has already switched when triggered arrives, so isChecked gives the new
    // state.
    if (chosen == splitAt) SetSplitAtCutPoints(chosen->isChecked());
  });
  menu->popup(strip_->mapToGlobal(at));
}

// Only listens: the event goes on to the base class, and the slider and strip still handle it as
// usual.
bool TimelinePanel::eventFilter(QObject* watched, QEvent* event) {
  // Either may move: the strip is laid out only once it shows.
  if ((watched == slider_ || watched == strip_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
       event->type() == QEvent::Show)) {
    AlignStrip();
  }
  return QWidget::eventFilter(watched, event);
}

void TimelinePanel::AlignStrip() {
  // Both sit in one column; the slider's ends are where the video's are.
  const int offset = slider_->x() - strip_->x();
  // XOfPosition counts from the slider's left edge, and the offset turns that into the strip's
  // coordinates. With the slider at x 10, the strip at 4 and the scale starting at 8, the pictures
  // start at 14.
  strip_->SetSpan(offset + slider_->XOfPosition(slider_->minimum()),
                  offset + slider_->XOfPosition(slider_->maximum()));
}

// Besides greying out the list and the two buttons, the flag turns away new searches, segments
// made from cut points and dragged segment edges. A search already running goes on and can still
// be stopped from the strip's menu.
void TimelinePanel::SetLocked(bool locked) {
  locked_ = locked;
  segmentList_->SetLocked(locked);
  addSegment_->setEnabled(!locked);
  addToQueue_->setEnabled(!locked);
}

// Needs a range longer than nothing; writing the comparison negated also turns away a time that is
// not a number.
void TimelinePanel::AddMarksAsSegment() {
  if (!Markable() || !(marks_.end > marks_.start)) return;
  segmentList_->Add({marks_.start, marks_.end, ""});
}

const std::vector<Segment>& TimelinePanel::Segments() const { return segmentList_->Segments(); }

// Files segments for a video without touching the list on screen. SetVideo brings them up when
// that path is opened as a new video, leaving out those that end past its length.
void TimelinePanel::KeepSegmentsFor(const std::string& path, std::vector<Segment> segments) {
  segmentsByVideo_[path] = std::move(segments);
}

// The tick box alone does not count: with no segments there is nothing to join.
bool TimelinePanel::JoinSegments() const {
  return segmentList_->Join() && !segmentList_->Segments().empty();
}

// Sets the segments of the open video, both in the list and in the copy kept under its path, so
// that they are there again after a change of video. With no video open the call does nothing;
// KeepSegmentsFor serves a video not yet open.
void TimelinePanel::SetSegments(const std::vector<Segment>& segments, bool join) {
  if (!video_.open) return;
  segmentsByVideo_[video_.path] = segments;
  segmentList_->SetSegments(segments, video_.duration);
  segmentList_->SetJoin(join);
  ShowSegmentsOnSlider();
}

bool TimelinePanel::ImportCutList(const std::string& text, std::string& error) {
  return segmentList_->Import(text, error);
}

// Without a known length there is no scale to place bands on. The empty list is still handed over,
// which removes the bands drawn earlier.
void TimelinePanel::ShowSegmentsOnSlider() {
  std::vector<ColorSlider::Band> bands;
  const double duration = video_.duration;
  if (duration > 0) {
    for (const Segment& segment : segmentList_->Segments()) {
      bands.push_back({SelectionPoint(segment.start, duration),
                       SelectionPoint(segment.end, duration)});
    }
  }
  slider_->SetSegments(std::move(bands), segmentList_->Selected());
}

void TimelinePanel::OnSegmentChosen(int index) {
  const std::vector<Segment>& segments = segmentList_->Segments();
  if (index < 0 || index >= static_cast<int>(segments.size())) return;
  const Segment& segment = segments[static_cast<std::size_t>(index)];
  // Comes before the check for marking, so the chosen segment is highlighted even when the marks
  // may not change.
  ShowSegmentsOnSlider();
  if (!Markable()) return;
  // The segment's range becomes the marks, so what is seen and typed there is the segment.
  marks_ = {segment.start, segment.end};
  ShowMarkFields();
  ShowMarkedRange();
  emit marksChanged(marks_);
  if (video_.duration > 0) emit seekRequested(SelectionPoint(segment.start, video_.duration));
}

// Turns the dragged edge into a time and gives it to SetBounds with the other end unchanged.
// SetBounds may refuse a segment that gets too short or leaves the video; the segment is selected
// in either case.
void TimelinePanel::OnSegmentEdgeMoved(int index, bool start, int position) {
  if (locked_ || !(video_.duration > 0)) return;
  const std::vector<Segment>& segments = segmentList_->Segments();
  if (index < 0 || index >= static_cast<int>(segments.size())) return;
  const Segment segment = segments[static_cast<std::size_t>(index)];
  double seconds = static_cast<double>(position) / kTimelineScale * video_.duration;
  // Puts the edge on a frame: at 25 frames a second 10.03 s is frame 250.75, which rounds to 251
  // and gives 10.04 s.
  if (video_.frameRate > 0) seconds = std::round(seconds * video_.frameRate) / video_.frameRate;
  if (start) {
    segmentList_->SetBounds(index, seconds, segment.end);
  } else {
    segmentList_->SetBounds(index, segment.start, seconds);
  }
  segmentList_->Select(index);
}

void TimelinePanel::ShowNote(const QString& text) {
  // Not modal: the window's loop keeps running while it is up.
  auto* box = new QMessageBox(QMessageBox::Information, tr("Segments"), text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Opening the dialog returns at once, and the file is read only when one is chosen. A text that is
// refused leaves the list as it was, and the reason is shown in a note.
void TimelinePanel::ImportSegments() {
  auto* dialog = new QFileDialog(this, tr("Import a Cut List"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({tr("Cut lists (*.csv *.txt *.tsv *.chapters)"), tr("All files (*)")});
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      ShowNote(tr("%1 cannot be read: %2").arg(path, file.errorString()));
      return;
    }
    std::string error;
    if (!ImportCutList(file.readAll().toStdString(), error)) {
      ShowNote(tr("%1 is not taken: %2").arg(path, FromStd(error)));
    }
  });
  dialog->open();
}

void TimelinePanel::ExportSegments() {
  auto* dialog = new QFileDialog(this, tr("Export the Segments"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters({tr("CSV (*.csv)"), tr("Label track (*.txt)"),
                          tr("Chapter lines (*.chapters)"), tr("Matroska chapters (*.xml)")});
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    const std::vector<Segment>& segments = segmentList_->Segments();
    // The ending of the path decides the format, not the filter picked in the dialog: "cuts.txt"
    // becomes a label track, and "cuts" without an ending becomes CSV.
    const std::string text =
        path.endsWith(".xml")        ? WriteMatroskaChapters(segments)
        : path.endsWith(".txt")      ? WriteCutList(segments, CutListFormat::kLabelTrack)
        : path.endsWith(".chapters") ? WriteCutList(segments, CutListFormat::kChapterLines)
                                     : WriteCutList(segments, CutListFormat::kCsv);
    // QFile holds written text in a buffer, so a full disk may show only at the flush; that is why
    // its result is checked along with the open and the write.
    QFile file(path);
    // The dialog has asked before a file is written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
      ShowNote(tr("%1 cannot be written: %2").arg(path, file.errorString()));
    }
  });
  dialog->open();
}

// Takes the marks quietly: the two fields follow, but the range text and the slider's selection
// stay, and no marksChanged goes out. SetMarks is the one that shows and reports them.
void TimelinePanel::AdoptMarks(const MarkedRange& marks) {
  marks_ = marks;
  ShowMarkFields();
}

void TimelinePanel::SetMarks(const MarkedRange& marks) {
  if (!video_.open) return;
  // The picture of a time typed earlier would otherwise move one of the new marks.
  typedMark_.pending = false;
  marks_ = marks;
  ShowMarkedRange();
}

// Gives the time a mark set at the thumb should have. If the scale has 10000 positions, a two-hour
// video at 25 frames a second has 18 frames to each, so the time reported by ShowFrame is used
// while the thumb is still at its position.
double TimelinePanel::ThumbFrameSeconds() const {
  const int thumb = slider_->sliderPosition();
  // The player's word on the picture it shows beats any guess from the thumb, which stands
  // only for the nearest of the timeline's positions.
  if (shownFrame_.position == thumb) return shownFrame_.seconds;
  return FrameAtPosition(thumb, kTimelineScale, video_.duration, video_.frameRate);
}

// Takes the player's report of the picture now shown and remembers it for ThumbFrameSeconds. It
// also completes TypeMark: when the report answers the typed time's seek, the mark moves from the
// time typed to that of the frame.
void TimelinePanel::ShowFrame(int position, double seconds) {
  shownFrame_ = {position, seconds};
  if (!typedMark_.pending) return;
  typedMark_.pending = false;
  // Only the picture of the typed time's own seek: a report already on its way from
  // elsewhere in the video is not it.
  const double frame = video_.frameRate > 0 ? 1.0 / video_.frameRate : 0.04;
  // A frame and a hundredth of a second are allowed, 0.05 s at 25 frames a second: for a typed
  // 10.03 a picture at 10.00 is taken and one at 10.12 is not.
  if (!Markable() || std::abs(seconds - typedMark_.seconds) > frame + 0.01) return;
  double& mark = typedMark_.start ? marks_.start : marks_.end;
  // A mark already on the frame needs no redrawing and no second marksChanged.
  if (mark == seconds) return;
  mark = seconds;
  // A frame's start moves the mark by less than a frame: the order the typed time left
  // stands, unless the two now meet.
  if (marks_.start >= marks_.end) {
    // The mark just typed stands and the other gives way, as in TypeMark.
    if (typedMark_.start) {
      marks_.end = video_.duration;
    } else {
      marks_.start = 0;
    }
  }
  ShowMarkedRange();
}

// Callers change marks_ first and then call this, which brings the range text, the selection and
// the fields into line before telling the window.
void TimelinePanel::ShowMarkedRange() {
  rangeLabel_->setText(RangeText(marks_));
  // A video that reported no length has no scale to draw the range on.
  if (video_.duration > 0) {
    SetSelection(SelectionPoint(marks_.start, video_.duration),
                 SelectionPoint(marks_.end, video_.duration));
  } else {
    SetSelection(0, 0);
  }
  ShowMarkFields();
  emit marksChanged(marks_);
}

// SetSeconds does not emit timeEntered, so filling the fields does not come back as a typed mark.
// A frame length of 0 makes the field fall back to its own 0.04 s.
void TimelinePanel::ShowMarkFields() {
  markStartField_->SetSeconds(video_.open ? marks_.start : 0.0);
  markEndField_->SetSeconds(video_.open ? marks_.end : 0.0);
  const double frame = video_.frameRate > 0 ? 1.0 / video_.frameRate : 0.0;
  markStartField_->SetFrameLength(frame);
  markEndField_->SetFrameLength(frame);
}

// A start at or past the end moves the end to the end of the video: with marks of 10 to 40 in a 60
// s video, a start at 50 gives 50 to 60.
void TimelinePanel::MarkStartAtThumb() {
  if (!Markable()) return;
  typedMark_.pending = false;
  marks_.start = ThumbFrameSeconds();
  if (marks_.start >= marks_.end) marks_.end = video_.duration;
  ShowMarkedRange();
}

// An end at or before the start sends the start back to 0: with marks of 10 to 40, an end at 5
// gives 0 to 5.
void TimelinePanel::MarkEndAtThumb() {
  if (!Markable()) return;
  typedMark_.pending = false;
  marks_.end = ThumbFrameSeconds();
  if (marks_.end <= marks_.start) marks_.start = 0;
  ShowMarkedRange();
}

// Repeats the steps of ShowMarkedRange instead of calling it, because that would draw an empty
// selection when the length is not known.
void TimelinePanel::ClearMarks() {
  if (!Markable()) return;
  typedMark_.pending = false;
  marks_ = {0.0, video_.duration};
  // The whole scale, also for a video that reported no length.
  SetSelection(0, kTimelineScale);
  rangeLabel_->setText(RangeText(marks_));
  ShowMarkFields();
  emit marksChanged(marks_);
}

// Takes a time from one of the two fields. When marking is not allowed, the field is set back to
// the mark it stood for. A time past the end becomes the end, so 75 in a 60 s video gives 60, and
// with no known length it becomes 0. The other mark gives way as in the two button handlers.
void TimelinePanel::TypeMark(bool start, double seconds) {
  if (!Markable()) {
    ShowMarkFields();
    return;
  }
  const double duration = video_.duration;
  seconds = std::clamp(seconds, 0.0, duration > 0 ? duration : 0.0);
  if (start) {
    marks_.start = seconds;
    if (marks_.start >= marks_.end) marks_.end = duration;
  } else {
    marks_.end = seconds;
    if (marks_.end <= marks_.start) marks_.start = 0;
  }
  ShowMarkedRange();
  // The picture shows the frame the mark now stands on; once the player says which frame
  // that is, the mark takes its time.
  if (duration > 0) {
    // Set before the seek is asked for, so that a picture reported while the signal is still being
    // handled already finds it.
    typedMark_ = {true, start, seconds};
    emit seekRequested(static_cast<int>(std::lround(seconds / duration * kTimelineScale)));
  }
}

int TimelinePanel::Thumb() const { return slider_->sliderPosition(); }

// The blocker holds back the slider's signals until the method returns, so a move made by code is
// not taken for one of the user's.
void TimelinePanel::SetThumb(int position) {
  const QSignalBlocker quiet(slider_);
  slider_->setValue(position);
}

void TimelinePanel::SetSelection(int start, int end) { slider_->SetSelection(start, end); }

void TimelinePanel::SetUpScale() {
  // Setting the range can also change the slider's value, which must not be reported as a move.
  const QSignalBlocker quiet(slider_);
  slider_->SetTickEvery(1000);
  slider_->setSingleStep(1);
  // Every ready report sets the scale up again; the extra tick must not pile up.
  slider_->ClearTicks();
  slider_->AddTick(1);
  slider_->setPageStep(1);
  slider_->setRange(0, kTimelineScale);
}

// Draws the key frames as ticks and keeps their exact times for TellNearestCopyStart, even when no
// length is known and nothing can be drawn. The times are expected in ascending order.
void TimelinePanel::ShowKeyFrameTicks(const std::vector<double>& seconds) {
  keyFrameSeconds_ = seconds;
  std::vector<int> positions;
  const double duration = video_.duration;
  if (duration > 0) {
    for (const double time : seconds) {
      const int position = static_cast<int>(std::lround(time / duration * kTimelineScale));
      // Several key frames of a long video can fall on one position, which gets a single tick.
      // Comparing with the last one is enough because equal positions follow each other. Times
      // outside the scale are left out.
      if ((!positions.empty() && position == positions.back()) || position < 0 ||
          position > kTimelineScale) {
        continue;
      }
      positions.push_back(position);
    }
  }
  slider_->SetKeyFrameTicks(std::move(positions));
}

void TimelinePanel::OnSliderMoved(int position) {
  if (!Markable()) return;
  // A repeat of the last position would only ask for the same picture again.
  if (position == 0 || position == lastDragPosition_) return;
  lastDragPosition_ = position;
  // The slider reports a drag before it moves its value; the thumb is already there.
  const int thumb = slider_->sliderPosition();
  // At the right end the label gets the full length straight from the video, without waiting for
  // the player to report a position.
  if (thumb == kTimelineScale) positionLabel_->setText(FromStd(FormatTimeText(video_.duration)));
  emit thumbDragged(thumb);
}

void TimelinePanel::OnSliderAction(int action) {
  // A drag seeks through sliderMoved; everything else that moves the thumb (a click on the
  // channel, the slider's own keys, the wheel) seeks here, to where the thumb now is.
  if (action == QAbstractSlider::SliderNoAction) return;
  // The action also comes without a held thumb, as from the wheel; no drag reports that move, so
  // it passes on to the seek.
  if (action == QAbstractSlider::SliderMove && slider_->isSliderDown()) return;
  // When actionTriggered is emitted, sliderPosition already has the new place while value still
  // has the old one.
  emit seekRequested(slider_->sliderPosition());
}

}  // namespace quillet::ui
