// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controls keep the numeric ids the program's texts and tests speak of; the id is stored in
// the widget's object name ("control_1043") so any window can be searched for it.
#include <QRect>
#include <QString>
#include <QWidget>

namespace quillet::ui {

inline QString ControlName(int id) { return QStringLiteral("control_%1").arg(id); }

inline void SetControlId(QWidget* widget, int id) { widget->setObjectName(ControlName(id)); }

template <typename T = QWidget>
T* FindControl(const QWidget* root, int id) {
  return root->findChild<T*>(ControlName(id));
}

// Dialog units of the window layouts: 7/4 pixel across and 15/8 pixel down, rounded.
inline int DluX(int units) { return (units * 7 + 2) / 4; }
inline int DluY(int units) { return (units * 15 + 4) / 8; }
inline QRect DluRect(int x, int y, int width, int height) {
  return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}

}  // namespace quillet::ui
