// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/queue_list.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/time_text.h"
#include "ui/kit/row_table.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

// Keeps the queued files in a vector and mirrors them in a table, one row per file in the same
// order. Add, RemoveAt, Move and RemoveDone change files_ first, redraw through ShowRows and then
// emit rowsChanged; Update redraws its one row and emits nothing. The selection lives only in the
// table, so Selected reads it back from there. quiet_ marks selection changes made by the code,
// and together with locked_ it decides whether a selection is announced as rowChosen. The column
// numbers index the cells and must match the header order given to MakeRowTable.
enum Column { kFile = 0, kRange = 1, kFormat = 2, kState = 3 };
constexpr int kRowsShown = 3;

}  // namespace

QueueList::QueueList(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  table_ = MakeRowTable("queueTable", tr("Queue"),
                        {tr("File"), tr("Range"), tr("Format"), tr("State")}, {kFile, kState},
                        kRowsShown);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  column->addWidget(table_);

  auto* buttons = new QHBoxLayout;
  auto button = [this, buttons](const QString& text, const QString& tip) {
    return AddRowButton(buttons, this, text, tip);
  };
  remove_ = button(tr("Remove"), tr("Remove the chosen file from the queue"));
  up_ = button(tr("Up"), tr("Move the chosen file up: files are split in their order"));
  down_ = button(tr("Down"), tr("Move the chosen file down"));
  progress_ = new QLabel;
  progress_->setObjectName("queueProgress");
  buttons->addWidget(progress_, 1);
  column->addLayout(buttons);

  // The buttons follow every selection change, but rowChosen goes out only for a pick made while
  // the list is neither quiet nor locked; without the quiet_ test a Select from code would ask for
  // the file to be opened.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    EnableButtons();
    const int row = Selected();
    if (!quiet_ && !locked_ && row >= 0) emit rowChosen(row);
  });
  connect(remove_, &QToolButton::clicked, this, [this] { RemoveAt(Selected()); });
  connect(up_, &QToolButton::clicked, this, [this] { Move(Selected(), -1); });
  connect(down_, &QToolButton::clicked, this, [this] { Move(Selected(), 1); });
  // With no files yet this hides the widget explicitly, so it stays hidden when its parent is
  // shown.
  ShowRows();
}

int QueueList::Add(QueuedFile file) {
  files_.push_back(std::move(file));
  ShowRows();
  emit rowsChanged();
  return Count() - 1;
}

void QueueList::Update(int index, const QueuedFile& file) {
  if (index < 0 || index >= Count()) return;
  files_[static_cast<std::size_t>(index)] = file;
  ShowRow(index);
}

// Row numbers shift when files are removed or moved, so a file is found again by its id with a
// linear search.
int QueueList::IndexOf(int id) const {
  for (int i = 0; i < Count(); ++i) {
    if (At(i).id == id) return i;
  }
  return -1;
}

void QueueList::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  files_.erase(files_.begin() + index);
  ShowRows();
  emit rowsChanged();
}

// Out of range moves change nothing: row 0 with by -1 gives to = -1, and an index of -1 from an
// empty selection fails the first test. Select keeps the moved file chosen without emitting
// rowChosen.
void QueueList::Move(int index, int by) {
  const int to = index + by;
  if (index < 0 || index >= Count() || to < 0 || to >= Count()) return;
  std::swap(files_[static_cast<std::size_t>(index)], files_[static_cast<std::size_t>(to)]);
  ShowRows();
  Select(to);
  emit rowsChanged();
}

void QueueList::RemoveDone() {
  // remove_if moves the files to keep to the front, in their order, and returns where the
  // leftovers begin; erase drops that tail. When nothing is done the list is neither redrawn nor
  // announced.
  const auto done = std::remove_if(files_.begin(), files_.end(), [](const QueuedFile& file) {
    return file.state == QueueState::kDone;
  });
  if (done == files_.end()) return;
  files_.erase(done, files_.end());
  ShowRows();
  emit rowsChanged();
}

int QueueList::Selected() const {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void QueueList::Select(int index) {
  quiet_ = true;
  if (index < 0 || index >= table_->rowCount()) {
    table_->clearSelection();
  } else {
    table_->selectRow(index);
  }
  quiet_ = false;
}

void QueueList::SetLocked(bool locked) {
  locked_ = locked;
  EnableButtons();
}

void QueueList::SetProgressText(const QString& text) { progress_->setText(text); }

// Segments take precedence over the marks: three joined segments read "3 segments, joined", and
// the mark times show only when there is no segment.
QString QueueList::RangeText(const Job& job) {
  const int segments = static_cast<int>(job.segments.size());
  if (segments > 0) {
    const QString count = segments == 1 ? tr("1 segment") : tr("%1 segments").arg(segments);
    return job.joinSegments ? tr("%1, joined").arg(count) : count;
  }
  return FromStd(FormatTimeText(job.markStart) + " - " + FormatTimeText(job.markEnd));
}

QString QueueList::StateText(const QueuedFile& file) {
  switch (file.state) {
    case QueueState::kReading:
      return tr("Reading...");
    case QueueState::kWaiting:
      return tr("Waiting");
    case QueueState::kUnreadable:
      return tr("Cannot be read: %1").arg(FromStd(file.reason));
    case QueueState::kRunning:
      return tr("Splitting");
    case QueueState::kDone:
      return tr("Done");
    case QueueState::kFailed:
      return tr("Failed: %1").arg(FromStd(file.reason));
    case QueueState::kStopped:
      return tr("Stopped");
  }
  return {};
}

// The table owns the items and deletes the ones they replace, so a row can be rewritten as often
// as needed. A job without a profile gets an empty format cell.
void QueueList::ShowRow(int row) {
  const QueuedFile& file = At(row);
  const QString path = FromStd(file.job.sourcePath);
  auto* name = new QTableWidgetItem(QFileInfo(path).fileName());
  name->setToolTip(path);
  table_->setItem(row, kFile, name);
  table_->setItem(row, kRange, new QTableWidgetItem(RangeText(file.job)));
  const OutputProfile* profile = file.job.Profile();
  table_->setItem(row, kFormat, new QTableWidgetItem(profile ? FromStd(profile->name) : QString()));
  auto* state = new QTableWidgetItem(StateText(file));
  state->setToolTip(state->text());
  table_->setItem(row, kState, state);
}

void QueueList::ShowRows() {
  const int selected = Selected();
  quiet_ = true;
  table_->setRowCount(Count());
  for (int row = 0; row < Count(); ++row) ShowRow(row);
  quiet_ = false;
  // The selection is held by row number: if row 2 of three was chosen and one file went, 2 is no
  // longer below the count of 2 and the selection is cleared.
  if (selected >= Count()) Select(-1);
  EnableButtons();
  // Must be read before setVisible, which changes isHidden; the resize then happens only when the
  // list goes from hidden to shown, not on each redraw.
  const bool appearing = isHidden() && !files_.empty();
  setVisible(!files_.empty());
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

// Locking disables all three buttons. Otherwise Up needs a row above and Down a row below: with
// two files and row 1 chosen, Down is off because 1 + 1 is not below 2.
void QueueList::EnableButtons() {
  const int row = Selected();
  remove_->setEnabled(!locked_ && row >= 0);
  up_->setEnabled(!locked_ && row > 0);
  down_->setEnabled(!locked_ && row >= 0 && row + 1 < Count());
}

}  // namespace quillet::ui
