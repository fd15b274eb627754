// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small makers of the main window's controls, shared by the window and its panels: sizes in
// dialog units, as the original design gives them.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/kit/control_id.h"

namespace quillet::ui::parts {

template <typename W>
W* Named(W* widget, int id) {
  if (id != 0) SetControlId(widget, id);
  return widget;
}

template <typename W>
W* Sized(W* widget, int id, int width, int height) {
  Named(widget, id);
  widget->setFixedSize(DluX(width), DluY(height));
  return widget;
}

inline QLabel* StaticText(const QString& text, int id = 0) {
  auto* label = Named(new QLabel(text), id);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

inline QComboBox* DropDownList(int id) {
  auto* box = Named(new QComboBox, id);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // A few letters and the arrow: the lists give way to the window before the labels do.
  box->setMinimumContentsLength(4);
  box->setMaxVisibleItems(20);
  box->setFixedHeight(DluY(12) + 2);
  return box;
}

}  // namespace quillet::ui::parts
