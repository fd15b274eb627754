// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timeline under the video: the start, position and length times above it, the marked
// range as text and as the slider's selection, the player's buttons, the mark buttons and
// the marks as typed times. It owns the marks and tells the window of every change; it
// never touches the player, it asks the window to seek.
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "engine/cut_list.h"
#include "media/cut_points.h"

class QToolButton;

namespace quillet::ui {

class ColorLabel;
class ColorSlider;
class CutPointFinder;
class SegmentList;
class StripLoader;
class TimelineStripView;
class IconButton;
class IconLibrary;
class TimeField;

// The range Split cuts, in seconds of the video.
struct MarkedRange {
  double start = 0.0;
  double end = 0.0;
};

// What the panel knows of the opened video.
struct TimelineVideo {
  bool open = false;      // a video is opened; without one the marks cannot be set
  double duration = 0.0;  // seconds; 0 when it reported no length
  double frameRate = 0.0; // the typed marks step by its frames; 0: unknown
  std::string path;       // its pictures and sound are shown along the timeline
};

class TimelinePanel : public QWidget {
  Q_OBJECT

 public:
  // `icons` gives the buttons' pictures; null: none.
  explicit TimelinePanel(const IconLibrary* icons, QWidget* parent = nullptr);

  void SetVideo(const TimelineVideo& video);
  // While a job runs the marks stay as they are.
  void SetLocked(bool locked);

  // Marks set from outside (a video that opens is marked whole): shown in the typed fields,
  // not announced. The range text comes with them from whoever set them.
  void AdoptMarks(const MarkedRange& marks);
  // Marks the window sets for the user (a queued file's own range): shown and announced as
  // the user's own.
  void SetMarks(const MarkedRange& marks);
  MarkedRange Marks() const { return marks_; }

  // The mark commands of the buttons and of the window's keys. The start mark never passes
  // the end: a start at or past the end moves the end to the video's end; an end at or
  // before the start moves the start to the beginning.
  void MarkStartAtThumb();
  void MarkEndAtThumb();
  void ClearMarks();
  void TypeMark(bool start, double seconds);

  // The player shows the frame of `seconds`, whose nearest position is `position`. A mark
  // set at that position takes the frame's time; a typed mark waiting for its seek's picture
  // moves onto it.
  void ShowFrame(int position, double seconds);

  // The slider; a position is 0..kTimelineScale over the whole video.
  int Thumb() const;
  // Moves the thumb without a seek: the player reports where it is.
  void SetThumb(int position);
  void SetSelection(int start, int end);
  // The scale: a tick every tenth and one more at 1.
  void SetUpScale();
  // Marks at the key frames, of a look of their own below the bar; empty: none.
  void ShowKeyFrameTicks(const std::vector<double>& seconds);
  // Cut points found in the video, as markers on the strip under the bar.
  void ShowCutPoints(std::vector<double> seconds, int current = -1);
  TimelineStripView* Strip() const { return strip_; }
  const std::vector<double>& CutPoints() const { return cutPoints_; }
  CutPointFinder* Finder() const { return finder_; }

  // The strip's menu: find points of one kind in the video (they replace those shown), stop
  // the search, remove the point stepped to or all of them, and cut the split at them.
  void FindCutPoints(int kind);  // media::CutPointKind, with the thresholds last chosen
  void FindCutPoints(int kind, const media::CutPointSettings& settings);
  // The dialog of kinds and thresholds; its Find starts the search.
  void ShowFindDialog();
  // The found points become the segments: one between each two, black and silent stretches
  // whose two ends were found left out.
  void MakeSegmentsOfCutPoints();
  void StopFindingCutPoints();
  // The nearest point after (or before) the frame shown becomes the current one, and the
  // video goes there. False when there is none that way.
  bool StepToCutPoint(bool forward);
  void RemoveCurrentCutPoint();
  void RemoveCutPoints();
  // Segments of the video, kept per video while the window runs. The marked range becomes
  // one (Add Segment, the A key); choosing one marks its range and goes to its start.
  void AddMarksAsSegment();
  const std::vector<Segment>& Segments() const;
  // Segments a video gets when it opens (kept from an earlier run); those past its end then
  // are left out.
  void KeepSegmentsFor(const std::string& path, std::vector<Segment> segments);
  bool JoinSegments() const;
  // The open video's segments and their joining, replaced (a queued file's own).
  void SetSegments(const std::vector<Segment>& segments, bool join);
  SegmentList* SegmentRows() const { return segmentList_; }
  // A cut list read into the segments; false with "line N: why" and nothing changed.
  bool ImportCutList(const std::string& text, std::string& error);

  // With "Split at the cut points" chosen, the times the split cuts at; else none.
  std::vector<double> SplitPoints() const;
  void SetSplitAtCutPoints(bool on);

 signals:
  // The user moved a mark.
  void marksChanged(MarkedRange marks);
  // The thumb went somewhere by a click on the channel, the slider's keys or the wheel, or
  // a typed mark wants its frame shown.
  void seekRequested(int position);
  // The user drags the thumb (the right end only shows the video's length), and lets go.
  void thumbDragged(int position);
  void thumbReleased();
  void playClicked();
  void pauseClicked();
  void stopClicked();
  void frameStepClicked(bool forward);
  // The segments or their joining changed.
  void segmentsChanged();
  // The "+ Queue" button.
  void addToQueueClicked();

 private:
  void CreateControls();
  void SetUpButtons(const IconLibrary* icons);
  void ConnectHandlers();
  bool Markable() const { return video_.open && !locked_; }
  // The time of the frame shown at the thumb.
  double ThumbFrameSeconds() const;
  void ShowMarkedRange();
  void ShowMarkFields();
  void OnSliderMoved(int position);
  void OnSliderAction(int action);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The strip's pictures line up with the slider's positions.
  void AlignStrip();
  void ShowStripMenu(const QPoint& at);
  void ShowSegmentsOnSlider();
  void OnSegmentChosen(int index);
  void OnSegmentEdgeMoved(int index, bool start, int position);
  void ImportSegments();
  void ExportSegments();
  void ShowNote(const QString& text);
  // For a copy, where the clip of the current cut point would really start.
  void TellNearestCopyStart();
  void ShowFoundPoints();

  TimelineVideo video_;
  bool locked_ = false;
  MarkedRange marks_;
  // The last picture the player reported; position -1: none.
  struct ShownFrame {
    int position = -1;
    double seconds = 0.0;
  } shownFrame_;
  // A typed mark (start or end) whose seek's picture has not been reported yet.
  struct TypedMark {
    bool pending = false;
    bool start = true;
    double seconds = 0.0;
  } typedMark_;
  // The thumb position of the last drag report acted on.
  int lastDragPosition_ = 0;

  ColorLabel* startLabel_ = nullptr;
  ColorLabel* positionLabel_ = nullptr;
  ColorLabel* durationLabel_ = nullptr;
  ColorLabel* rangeLabel_ = nullptr;
  ColorSlider* slider_ = nullptr;
  TimelineStripView* strip_ = nullptr;
  StripLoader* stripLoader_ = nullptr;
  CutPointFinder* finder_ = nullptr;
  QString findingWhat_;  // "Finding scene changes" while a search runs
  std::vector<double> cutPoints_;
  std::vector<media::CutPoint> foundPoints_;
  std::vector<double> keyFrameSeconds_;  // where a copy can start, while the copy is chosen  // the same, with their kinds and stretches
  media::CutPointKind lastKind_ = media::CutPointKind::kScene;
  media::CutPointSettings lastSettings_;
  int currentCutPoint_ = -1;
  bool splitAtCutPoints_ = false;
  SegmentList* segmentList_ = nullptr;
  QToolButton* addSegment_ = nullptr;
  QToolButton* addToQueue_ = nullptr;
  std::map<std::string, std::vector<Segment>> segmentsByVideo_;
  IconButton* play_ = nullptr;
  IconButton* pause_ = nullptr;
  IconButton* stop_ = nullptr;
  IconButton* frameBack_ = nullptr;  // hidden: the window's keys step frames
  IconButton* frameOn_ = nullptr;
  IconButton* markStart_ = nullptr;
  IconButton* markEnd_ = nullptr;
  IconButton* clearMark_ = nullptr;
  TimeField* markStartField_ = nullptr;
  TimeField* markEndField_ = nullptr;
};

}  // namespace quillet::ui
