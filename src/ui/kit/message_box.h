// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box the program shows goes through here, so one place decides its look and
// tests can answer boxes through a hook instead of waiting for a click.
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace quillet::ui {

// kOkOpenFolder: OK and "Open Folder", for a box that tells where files were made.
// kStopFileQueueCancel: "Stop File", "Stop Queue" and Cancel, for a stop while a queue runs.
enum class BoxButtons { kOk, kOkCancel, kYesNo, kOkOpenFolder, kStopFileQueueCancel };
enum class BoxIcon { kNone, kInformation, kExclamation, kQuestion };
enum class BoxAnswer { kOk, kCancel, kYes, kNo, kOpenFolder, kStopFile, kStopQueue };

struct MessageBoxRequest {
  QWidget* owner = nullptr;  // none: the box has no owner window
  std::string text;
  std::string caption;
  BoxButtons buttons = BoxButtons::kOk;
  BoxIcon icon = BoxIcon::kNone;
};

using MessageBoxHook = std::function<BoxAnswer(const MessageBoxRequest&)>;

// Installs a hook that answers every box instead of showing it; an empty hook restores the
// real boxes.
void SetMessageBoxHook(MessageBoxHook hook);

// Opens the box and returns at once; `answered` runs with the answer when the box closes
// (at once under a hook). Modal to its owner, without a loop of its own.
void OpenMessageBox(const MessageBoxRequest& request, std::function<void(BoxAnswer)> answered);

// Shorthand for the common OK box, opened the same way; nothing waits for its OK.
void ShowOkBox(QWidget* owner, const std::string& text, const std::string& caption,
               BoxIcon icon = BoxIcon::kNone);

// The caption of boxes that name no caption of their own: the program's file name without
// extension ("quillet").
std::string DefaultCaption();

}  // namespace quillet::ui
