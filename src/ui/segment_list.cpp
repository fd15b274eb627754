// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/segment_list.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/time_text.h"
#include "ui/kit/row_table.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

// Lets the user edit a list of named time ranges in a table, with segments_ as the data and the
// table as its redrawn picture. A typed cell goes through OnCellChanged to Rename or SetBounds,
// which update segments_ and redraw, so a refused value vanishes from the cell. Edits that are
// taken emit segmentsChanged, while SetSegments loads a list without announcing it. showing_ is
// set while ShowRows fills the table and keeps the table's own signals from being taken for user
// edits.
enum Column { kName = 0, kStart = 1, kEnd = 2 };
constexpr int kRowsShown = 3;

}  // namespace

SegmentList::SegmentList(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  table_ = MakeRowTable("segmentTable", tr("Segments"), {tr("Segment"), tr("Start"), tr("End")},
                        {kName}, kRowsShown);
  column->addWidget(table_);

  auto* buttons = new QHBoxLayout;
  auto button = [this, buttons](const QString& text, const QString& tip) {
    return AddRowButton(buttons, this, text, tip);
  };
  remove_ = button(tr("Remove"), tr("Remove the chosen segment"));
  up_ = button(tr("Up"), tr("Move the chosen segment up: segments are cut in their order"));
  down_ = button(tr("Down"), tr("Move the chosen segment down"));
  import_ = button(tr("Import..."), tr("Segments from a cut list: CSV, a label track or "
                                       "chapter lines"));
  export_ = button(tr("Export..."), tr("The segments as a cut list or a Matroska chapter file"));
  buttons->addStretch(1);
  join_ = new QCheckBox(tr("Join into one file"));
  join_->setToolTip(tr("Split makes one file holding every segment in order, not a clip each"));
  buttons->addWidget(join_);
  column->addLayout(buttons);

  connect(table_, &QTableWidget::cellChanged, this, &SegmentList::OnCellChanged);
  // Selections made by Select also pass through here and emit segmentChosen; only changes during a
  // redraw are ignored, and ShowRows sets the buttons itself afterwards.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    const int row = Selected();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < static_cast<int>(segments_.size()));
    remove_->setEnabled(row >= 0);
    if (row >= 0) emit segmentChosen(row);
  });
  connect(join_, &QCheckBox::toggled, this, &SegmentList::joinChanged);
  connect(remove_, &QToolButton::clicked, this, [this] { RemoveAt(Selected()); });
  connect(up_, &QToolButton::clicked, this, [this] { Move(Selected(), -1); });
  connect(down_, &QToolButton::clicked, this, [this] { Move(Selected(), 1); });
  connect(import_, &QToolButton::clicked, this, &SegmentList::importRequested);
  connect(export_, &QToolButton::clicked, this, &SegmentList::exportRequested);
  ShowRows();
}

// Also sets the duration that SetBounds and Import work with, so it has to be called again when
// another video's length applies.
void SegmentList::SetSegments(std::vector<Segment> segments, double duration) {
  segments_ = std::move(segments);
  duration_ = duration;
  ShowRows();
}

void SegmentList::Add(const Segment& segment) {
  segments_.push_back(segment);
  ShowRows();
  // Selecting the new row emits segmentChosen before segmentsChanged goes out.
  Select(static_cast<int>(segments_.size()) - 1);
  emit segmentsChanged();
}

// Keeps duration_ as it is, unlike SetSegments, and announces the change.
void SegmentList::Replace(std::vector<Segment> segments) {
  segments_ = std::move(segments);
  ShowRows();
  emit segmentsChanged();
}

void SegmentList::RemoveAt(int index) {
  if (index < 0 || index >= static_cast<int>(segments_.size())) return;
  segments_.erase(segments_.begin() + index);
  ShowRows();
  emit segmentsChanged();
}

// Swaps two neighbours when by is -1 or 1. A target outside the list changes nothing: moving the
// last of three down gives to = 3, which is not below 3.
void SegmentList::Move(int index, int by) {
  const int to = index + by;
  const int count = static_cast<int>(segments_.size());
  if (index < 0 || index >= count || to < 0 || to >= count) return;
  std::swap(segments_[static_cast<std::size_t>(index)], segments_[static_cast<std::size_t>(to)]);
  ShowRows();
  Select(to);
  emit segmentsChanged();
}

bool SegmentList::SetBounds(int index, double start, double end) {
  if (index < 0 || index >= static_cast<int>(segments_.size())) return false;
  // The range must start at zero or later, last at least shortest_ and end within the video. The
  // 1e-6 allows for rounding: with a duration of 10, an end of 10.0000005 passes and 10.1 does
  // not. A duration of zero or less sets no upper limit.
  const bool fits = start >= 0 && end - start >= shortest_ && (!(duration_ > 0) || end <= duration_ + 1e-6);
  if (fits) {
    segments_[static_cast<std::size_t>(index)].start = start;
    segments_[static_cast<std::size_t>(index)].end = end;
  }
  const int selected = Selected();
  // Redrawn even when the range is refused, because the cell may still show the typed text; the
  // redraw puts the stored times back.
  ShowRows();
  Select(selected);
  if (fits) emit segmentsChanged();
  return fits;
}

// Takes any text, including an empty name or one already in use; only a bad index returns false.
bool SegmentList::Rename(int index, const std::string& name) {
  if (index < 0 || index >= static_cast<int>(segments_.size())) return false;
  segments_[static_cast<std::size_t>(index)].name = name;
  const int selected = Selected();
  ShowRows();
  Select(selected);
  emit segmentsChanged();
  return true;
}

// Reads the top row of the first selected range, or -1 when nothing is selected.
int SegmentList::Selected() const {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void SegmentList::Select(int index) {
  if (index < 0 || index >= table_->rowCount()) {
    table_->clearSelection();
    return;
  }
  table_->selectRow(index);
}

bool SegmentList::Join() const { return join_->isChecked(); }

// A real change of the box fires toggled and so joinChanged; setting the value it already has
// emits nothing.
void SegmentList::SetJoin(bool join) { join_->setChecked(join); }

void SegmentList::SetLocked(bool locked) {
  // Without edit triggers no click or key opens a cell editor, so names and times cannot be typed
  // over while locked.
  table_->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked |
                                       QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
  for (QWidget* w : std::initializer_list<QWidget*>{remove_, up_, down_, import_, join_}) {
    w->setEnabled(!locked);
  }
}

// Reads into a separate list first, so a text that cannot be read leaves the present segments
// untouched. On success the imported segments replace the whole list rather than being added to
// it.
bool SegmentList::Import(const std::string& text, std::string& error) {
  std::vector<Segment> read;
  if (!ReadCutList(text, duration_, read, error)) return false;
  Replace(std::move(read));
  return true;
}

void SegmentList::ShowRows() {
  // setItem fires cellChanged; without this flag each cell drawn would come back through
  // OnCellChanged as an edit and start another redraw.
  showing_ = true;
  table_->setRowCount(static_cast<int>(segments_.size()));
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const Segment& s = segments_[i];
    const int row = static_cast<int>(i);
    table_->setItem(row, kName, new QTableWidgetItem(FromStd(s.name)));
    table_->setItem(row, kStart, new QTableWidgetItem(FromStd(FormatPreciseTime(s.start))));
    table_->setItem(row, kEnd, new QTableWidgetItem(FromStd(FormatPreciseTime(s.end))));
  }
  showing_ = false;
  // The selection handler returned early during the redraw, so the buttons are set here from the
  // new count and selection.
  const int row = Selected();
  remove_->setEnabled(row >= 0);
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row + 1 < static_cast<int>(segments_.size()));
  export_->setEnabled(!segments_.empty());
  // Read before setVisible changes it, so the window is grown only when the list first gets a
  // segment, not on every redraw.
  const bool appearing = isHidden() && !segments_.empty();
  setVisible(!segments_.empty());
  // The list takes room from the video; a window too low for both grows instead of
  // squeezing the timeline's rows over each other.
  if (appearing && window() != nullptr && window() != this) {
    QWidget* top = window();
    const int needed = top->minimumSizeHint().height();
    if (top->height() < needed && !top->isMaximized() && !top->isFullScreen()) {
      top->resize(top->width(), needed);
    }
  }
}

void SegmentList::OnCellChanged(int row, int column) {
  if (showing_ || row < 0 || row >= static_cast<int>(segments_.size())) return;
  const std::string text = ToStd(table_->item(row, column)->text());
  // A reference into segments_, so it holds the stored values, not the typed ones, until SetBounds
  // or Rename writes them.
  const Segment& s = segments_[static_cast<std::size_t>(row)];
  if (column == kName) {
    Rename(row, text);
    return;
  }
  double seconds = 0.0;
  // A time that cannot be read puts the old one back.
  if (!ParsePreciseTime(text, seconds)) {
    // Passing the stored times makes SetBounds redraw the row, which replaces the unreadable text.
    SetBounds(row, s.start, s.end);
    return;
  }
  // Only the edited bound changes and the other comes from the stored segment. For a segment from
  // 5 to 8, typing 6 as the start asks for 6 to 8, and SetBounds decides whether that fits.
  if (column == kStart) {
    SetBounds(row, seconds, s.end);
  } else {
    SetBounds(row, s.start, seconds);
  }
}

}  // namespace quillet::ui
