// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: the product's name and version, links to the homepage and to support, and
// the maker's notice.
#include <QDialog>

#include "ui/product_info.h"

namespace quillet::ui {

inline constexpr char kSupportLinkFormat[] = "mailto:%s?subject=%s --Technical Support";
inline constexpr char kMakerNoticeFormat[] =
    QT_TRANSLATE_NOOP("quillet::ui::AboutBox", "Copyright (C) %d %s. All rights reserved.");

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(const ProductInfo& product, QWidget* parent = nullptr);
};

}  // namespace quillet::ui
