// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's queue of files: a row each with its name, its range or segments, its output
// format and where it stands; buttons to remove a row or move it up or down, and the run's
// progress over the whole queue. Choosing a row asks the window to open that file. Hidden
// while there is no row.
#include <QWidget>
#include <vector>

#include "ui/queued_file.h"

class QLabel;
class QTableWidget;
class QToolButton;

namespace quillet::ui {

class QueueList : public QWidget {
  Q_OBJECT

 public:
  explicit QueueList(QWidget* parent = nullptr);

  // Adds a row at the end; returns its index.
  int Add(QueuedFile file);
  int Count() const { return static_cast<int>(files_.size()); }
  const QueuedFile& At(int index) const { return files_[static_cast<std::size_t>(index)]; }
  // Changes a row and shows the change.
  void Update(int index, const QueuedFile& file);
  int IndexOf(int id) const;  // -1: none
  void RemoveAt(int index);
  // Moves row `index` one place up (-1) or down (+1).
  void Move(int index, int by);
  void RemoveDone();

  int Selected() const;
  // Selects a row without asking for its file to be opened; -1: none.
  void Select(int index);

  // While the queue runs its rows stay where they are.
  void SetLocked(bool locked);
  // "File 2 of 3: name" while the queue runs; empty: none.
  void SetProgressText(const QString& text);

  // The texts of a row's cells, as the list shows them.
  static QString RangeText(const Job& job);
  static QString StateText(const QueuedFile& file);

 signals:
  void rowChosen(int index);
  void rowsChanged();

 private:
  void ShowRows();
  void ShowRow(int row);
  void EnableButtons();

  std::vector<QueuedFile> files_;
  bool quiet_ = false;  // the selection changes by the program, not by the user
  bool locked_ = false;
  QTableWidget* table_ = nullptr;
  QToolButton* remove_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QLabel* progress_ = nullptr;
};

}  // namespace quillet::ui
