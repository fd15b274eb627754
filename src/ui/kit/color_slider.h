// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timeline: a horizontal track bar with tick marks on top and a highlighted selection
// range on its channel. Mouse and keyboard handling stay QSlider's, so sliderMoved,
// sliderReleased and actionTriggered behave as usual; only the drawing is ours.
#include <QSlider>
#include <vector>

namespace quillet::ui {

class ColorSlider : public QSlider {
  Q_OBJECT

 public:
  explicit ColorSlider(QWidget* parent = nullptr);

  // A tick every `every` positions from the minimum; 0 or less draws none.
  void SetTickEvery(int every);
  int TickEvery() const { return tickEvery_; }
  // An extra tick at one position, kept until ClearTicks.
  void AddTick(int position);
  void ClearTicks();
  const std::vector<int>& ExtraTicks() const { return extraTicks_; }
  // Key frames: marks of their own below the channel, not to be taken for the scale's.
  void SetKeyFrameTicks(std::vector<int> positions);
  const std::vector<int>& KeyFrameTicks() const { return keyFrameTicks_; }
  // Segments: bands of their own colour on the channel, each with edges the mouse can move.
  struct Band {
    int start = 0;
    int end = 0;
  };
  void SetSegments(std::vector<Band> bands, int chosen);
  const std::vector<Band>& Segments() const { return bands_; }
  // The position under widget x.
  int PositionAtX(int x) const;
  // Where a position is drawn, in widget coordinates.
  int XOfPosition(int position) const { return PositionToX(position); }

  // The selection is kept inside the range and ordered (start <= end).
  void SetSelection(int start, int end);
  int SelectionStart() const { return selStart_; }
  int SelectionEnd() const { return selEnd_; }
  void ClearSelection();

  // Where the thumb is drawn and hit, in widget coordinates.
  QRect ThumbRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // An edge of segment `index` dragged to `position` (its start when `start`); and let go.
  void segmentEdgeMoved(int index, bool start, int position);
  void segmentEdgeReleased(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  // Where positions lie: x of the minimum, the pixels from it to the maximum, the direction.
  struct Track {
    int left = 0;
    int span = 0;
    bool upsideDown = false;
  };
  Track TrackGeometry() const;
  int PositionToX(int position) const;
  QRect ChannelRect() const;

  int tickEvery_ = 0;
  std::vector<int> extraTicks_;
  std::vector<int> keyFrameTicks_;
  std::vector<Band> bands_;
  int chosenBand_ = -1;
  struct EdgeDrag {
    int band = -1;  // -1: no edge is being dragged
    bool start = true;
  } edgeDrag_;
  int selStart_ = 0;
  int selEnd_ = 0;
};

}  // namespace quillet::ui
