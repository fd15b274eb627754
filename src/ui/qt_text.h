// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program keeps text as UTF-8 std::string; Qt wants QString.
#include <QString>
#include <string>

namespace quillet::ui {

inline QString FromStd(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStd(const QString& text) { return text.toStdString(); }

}  // namespace quillet::ui
