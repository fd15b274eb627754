// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks a folder passes before it becomes the output folder, with their message boxes.
#include <functional>
#include <string>

class QWidget;

namespace quillet::ui {

// `checked` runs with the outcome: at once, or once the user has answered whether a missing
// folder is to be created. 0: the folder is good (it exists, or the user had it created).
// 1: the path is invalid. -1: it does not exist and the user declined to create it. 2: it
// could not be created. Every outcome but 0 and -1 is told to the user in a box owned by
// `owner`.
void ValidateFolder(QWidget* owner, const std::string& path,
                    std::function<void(int outcome)> checked);

}  // namespace quillet::ui
