// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/row_table.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace quillet::ui {

// Builds a table with no rows yet, and the buttons to go with it, and returns each widget for the
// caller to fill and connect. The table has no parent, so it is the caller's until a layout or
// parent takes it; a button belongs to `parent` from the start.
QTableWidget* MakeRowTable(const QString& name, const QString& accessibleName,
                           const QStringList& headers, const std::vector<int>& stretched,
                           int rowsShown) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(headers);
  table->setAccessibleName(accessibleName);
  for (int column = 0; column < headers.size(); ++column) {
    // `stretched` holds column indexes from 0; one beyond the headers matches nothing.
    const bool stretch = std::find(stretched.begin(), stretched.end(), column) != stretched.end();
    table->horizontalHeader()->setSectionResizeMode(
        column, stretch ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  table->verticalHeader()->setVisible(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // A header of 25, rows of 30 and four rows shown give 25 + 120 + 4 = 149 pixels. The labels are
  // set before this because the header's size hint depends on them.
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                        rowsShown * table->verticalHeader()->defaultSectionSize() + 4);
  return table;
}

QToolButton* AddRowButton(QBoxLayout* row, QWidget* parent, const QString& text,
                          const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  row->addWidget(button);
  return button;
}

}  // namespace quillet::ui
