// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shortcut_sheet.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillet::ui {

// Builds a read-only dialog around a two-column table, with one row for each pair in `keys`, in
// the order given. The first text of a pair is parsed as a key sequence and shown in the
// platform's own wording; the second is shown as it stands. The table is filled once, here, so a
// later change to the caller's vector does not reach the sheet.
ShortcutSheet::ShortcutSheet(const std::vector<std::pair<QString, QString>>& keys,
                             QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Keyboard Shortcuts"));
  auto* table = new QTableWidget(static_cast<int>(keys.size()), 2, this);
  table->setObjectName(QStringLiteral("shortcutTable"));
  table->setHorizontalHeaderLabels({tr("Key"), tr("What it does")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setAccessibleName(tr("Keyboard shortcuts"));
  for (int row = 0; row < static_cast<int>(keys.size()); ++row) {
    // The key as the desktop names it in the user's language ("Strg+Links").
    const QString shown =
        QKeySequence(keys[static_cast<std::size_t>(row)].first).toString(QKeySequence::NativeText);
    table->setItem(row, 0, new QTableWidgetItem(shown));
    table->setItem(row, 1, new QTableWidgetItem(keys[static_cast<std::size_t>(row)].second));
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so the box reports it through rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  layout->addWidget(buttons);
  resize(420, 440);
}

}  // namespace quillet::ui
