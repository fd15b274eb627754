// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks a folder passes before it becomes the output folder, with their message boxes.
#include <string>

class QWidget;

namespace quillet::ui {

// 0: the folder is good (it exists, or the user had it created). 1: the path is invalid.
// -1: it does not exist and the user declined to create it. 2: it could not be created.
// Every outcome but 0 and -1 has been told to the user in a box owned by `owner`.
int ValidateFolder(QWidget* owner, const std::string& path);

}  // namespace quillet::ui
