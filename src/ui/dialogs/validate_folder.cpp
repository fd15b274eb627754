// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/validate_folder.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "core/folder_path_rules.h"
#include "core/format_text.h"
#include "core/paths.h"
#include "ui/kit/message_box.h"

namespace quillet::ui {

namespace {

// Decides whether a path can serve as the output folder and hands the outcome to a callback as a
// number. The path rules are checked first, then whether something of that name exists, and only a
// missing folder leads to a question. After Yes, CheckFolderPath runs a second time, now with
// false, and its result decides the outcome. Refusals go through Refuse, which shows the message
// and passes the outcome code on.
constexpr const char* kInvalidText =
    QT_TRANSLATE_NOOP("ValidateFolder", "The folder:\n\n%s\n\nis invalid. Please reenter.");
constexpr const char* kCreateQuestion = QT_TRANSLATE_NOOP(
    "ValidateFolder", "The folder:\n\n%s\n\ndoes not exist. Do you want the folder to be created?");
constexpr const char* kNotCreatedText = QT_TRANSLATE_NOOP(
    "ValidateFolder", "The folder:\n\n%s\n\ncan not be created. Please double check.");

// stat follows symbolic links, so a link to a folder counts as a folder. A failing stat gives
// false.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text is translated first and the path put in afterwards, so a translation must keep the
// single %s. The result comes back unchanged, which lets a caller show the box and report the
// outcome in one expression.
int Refuse(QWidget* owner, const char* format, const std::string& path, int result) {
  ShowOkBox(owner,
            FormatText(QCoreApplication::translate("ValidateFolder", format).toStdString().c_str(),
                       path.c_str()),
            DefaultCaption(), BoxIcon::kExclamation);
  return result;
}

}  // namespace

void ValidateFolder(QWidget* owner, const std::string& path,
                    std::function<void(int outcome)> checked) {
  // Here any result other than good is reported as an invalid path; only the call after the
  // question tells "not created" apart.
  if (CheckFolderPath(path, true) != kFolderPathGood) {
    return checked(Refuse(owner, kInvalidText, path, 1));
  }
  if (PathExists(path)) {
    // A file of that name cannot hold clips and no folder can be made in its place.
    if (!IsDirectory(path)) return checked(Refuse(owner, kNotCreatedText, path, 2));
    return checked(0);
  }
  // The answer may come after this function has returned, so the lambda keeps its own copy of the
  // path. The owner is held in a QPointer, which becomes null if the widget is destroyed while the
  // question is open.
  OpenMessageBox(
      {owner,
       FormatText(
           QCoreApplication::translate("ValidateFolder", kCreateQuestion).toStdString().c_str(),
           path.c_str()),
       DefaultCaption(), BoxButtons::kYesNo, BoxIcon::kQuestion},
      [owner = QPointer<QWidget>(owner), path, checked = std::move(checked)](BoxAnswer answer) {
        // Any answer but Yes counts as declining, and no further box is shown.
        if (answer != BoxAnswer::kYes) return checked(-1);
        switch (CheckFolderPath(path, false)) {
          case kFolderPathGood: return checked(0);
          case kFolderPathNotCreated: return checked(Refuse(owner, kNotCreatedText, path, 2));
          default: return checked(Refuse(owner, kInvalidText, path, 1));
        }
      });
}

}  // namespace quillet::ui
