// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lists under the timeline (segments, the queue): a table of whole rows, one chosen at a
// time, a few rows high, with a row of small buttons under it.
#include <QString>
#include <QStringList>
#include <vector>

class QBoxLayout;
class QTableWidget;
class QToolButton;
class QWidget;

namespace quillet::ui {

// `stretched` columns share the width; the others are as wide as their contents.
QTableWidget* MakeRowTable(const QString& name, const QString& accessibleName,
                           const QStringList& headers, const std::vector<int>& stretched,
                           int rowsShown);

// A small text button with its tooltip, added to `row`.
QToolButton* AddRowButton(QBoxLayout* row, QWidget* parent, const QString& text,
                          const QString& tip);

}  // namespace quillet::ui
