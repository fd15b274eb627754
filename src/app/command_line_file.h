// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `quillet FILE...`: the videos to open, from the program's arguments (Qt's own options
// already taken out). A path is made absolute against the current folder; a file:// address
// becomes its path. Empty when no file is named; several go into the window's queue.
#include <QStringList>
#include <string>
#include <vector>

namespace quillet {

std::vector<std::string> FilesFromArguments(const QStringList& arguments);

}  // namespace quillet
