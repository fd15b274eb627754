// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `quillet FILE`: the video to open, from the program's arguments (Qt's own options already
// taken out). A path is made absolute against the current folder; a file:// address becomes
// its path. Empty when no file is named.
#include <QStringList>
#include <string>

namespace quillet {

std::string FileFromArguments(const QStringList& arguments);

}  // namespace quillet
