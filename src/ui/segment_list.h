// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The segments of the video under the timeline: a row each with its name, start and end,
// which the user types over; buttons to remove one, move it up or down, import and export a
// cut list, and the choice of joining them into one file. Choosing a row asks the timeline
// to show that segment. Hidden while there is no segment.
#include <QWidget>
#include <vector>

#include "engine/cut_list.h"

class QCheckBox;
class QTableWidget;
class QToolButton;

namespace quillet::ui {

class SegmentList : public QWidget {
  Q_OBJECT

 public:
  explicit SegmentList(QWidget* parent = nullptr);

  void SetSegments(std::vector<Segment> segments, double duration);
  const std::vector<Segment>& Segments() const { return segments_; }
  void Add(const Segment& segment);
  // Every segment replaced by these, as an import does.
  void Replace(std::vector<Segment> segments);
  void RemoveAt(int index);
  // Moves segment `index` one place up (-1) or down (+1).
  void Move(int index, int by);
  // A segment's start or end as typed or dragged: kept when the segment stays at least a
  // frame long and inside the video, else the old value stays.
  bool SetBounds(int index, double start, double end);
  bool Rename(int index, const std::string& name);
  int Selected() const;
  void Select(int index);

  bool Join() const;
  void SetJoin(bool join);
  void SetLocked(bool locked);

  // A cut list's text, told by its content; false with "line N: why" and nothing changed.
  bool Import(const std::string& text, std::string& error);

 signals:
  void segmentsChanged();
  void joinChanged();
  void segmentChosen(int index);
  void importRequested();
  void exportRequested();

 private:
  void ShowRows();
  void OnCellChanged(int row, int column);

  std::vector<Segment> segments_;
  double duration_ = 0.0;
  double shortest_ = 0.04;  // a frame of the video
  bool showing_ = false;    // the rows are being filled: their changes are not the user's
  QTableWidget* table_ = nullptr;
  QToolButton* remove_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QToolButton* import_ = nullptr;
  QToolButton* export_ = nullptr;
  QCheckBox* join_ = nullptr;
};

}  // namespace quillet::ui
