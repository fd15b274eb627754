// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace quillet::ui {
namespace {

// Asks the user something through a message box and hands the answer to a callback instead of
// returning it. OpenMessageBox builds the box, AddButtons gives it the requested buttons, and
// AnswerOf turns the way it was closed into a BoxAnswer. A hook set with SetMessageBoxHook takes
// the place of the box: it answers at once, and the callback runs before OpenMessageBox returns.
// The hook is one shared static, made on first use.
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kInformation: return QMessageBox::Information;
    case BoxIcon::kExclamation: return QMessageBox::Warning;
    case BoxIcon::kQuestion: return QMessageBox::Question;
    case BoxIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

// The buttons of its own a box may have beside the standard ones.
struct ExtraButtons {
  // The box owns these; those its layout does not use stay null.
  QPushButton* openFolder = nullptr;
  QPushButton* stopFile = nullptr;
  QPushButton* stopQueue = nullptr;
};

ExtraButtons AddButtons(QMessageBox& box, BoxButtons buttons) {
  ExtraButtons extra;
  switch (buttons) {
    case BoxButtons::kOkOpenFolder:
      extra.openFolder = box.addButton(QCoreApplication::translate("MessageBox", "Open &Folder"),
                                       QMessageBox::ActionRole);
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      break;
    case BoxButtons::kOk:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxButtons::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case BoxButtons::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case BoxButtons::kStopFileQueueCancel:
      extra.stopFile = box.addButton(QCoreApplication::translate("MessageBox", "Stop &File"),
                                     QMessageBox::AcceptRole);
      extra.stopQueue = box.addButton(QCoreApplication::translate("MessageBox", "Stop &Queue"),
                                      QMessageBox::DestructiveRole);
      box.setStandardButtons(QMessageBox::Cancel);
      // Enter and Esc both leave the job running.
      box.setDefaultButton(QMessageBox::Cancel);
      break;
  }
  return extra;
}

// Buttons added by hand are recognised by pointer, since only the standard ones have a fixed
// result code.
BoxAnswer AnswerOf(const MessageBoxRequest& request, const QMessageBox& box,
                   const ExtraButtons& extra, int result) {
  const QAbstractButton* clicked = box.clickedButton();
  // Without this test a null clicked button would equal the unused null members of extra and be
  // taken for Open Folder.
  if (clicked != nullptr) {
    if (clicked == extra.openFolder) return BoxAnswer::kOpenFolder;
    if (clicked == extra.stopFile) return BoxAnswer::kStopFile;
    if (clicked == extra.stopQueue) return BoxAnswer::kStopQueue;
  }
  switch (result) {
    case QMessageBox::Ok: return BoxAnswer::kOk;
    case QMessageBox::Yes: return BoxAnswer::kYes;
    case QMessageBox::No: return BoxAnswer::kNo;
    // Cancel has no case of its own and gets kCancel from the fallback below.
    default: break;
  }
  // Closing the box by its title bar counts as its negative answer.
  return request.buttons == BoxButtons::kYesNo ? BoxAnswer::kNo
         : request.buttons == BoxButtons::kOk  ? BoxAnswer::kOk
                                               : BoxAnswer::kCancel;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void OpenMessageBox(const MessageBoxRequest& request, std::function<void(BoxAnswer)> answered) {
  if (Hook()) {
    const BoxAnswer answer = Hook()(request);
    if (answered) answered(answer);
    return;
  }
  auto* box =
      new QMessageBox(ToQtIcon(request.icon), QString::fromStdString(request.caption),
                      QString::fromStdString(request.text), QMessageBox::NoButton, request.owner);
  // Nobody else keeps the box, so it deletes itself once closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  const ExtraButtons extra = AddButtons(*box, request.buttons);
  // The request is captured by value because the caller's may be gone by the time the box
  // finishes.
  QObject::connect(box, &QDialog::finished, box,
                   [request, box, extra, answered = std::move(answered)](int result) {
                     if (answered) answered(AnswerOf(request, *box, extra, result));
                   });
  // Returns without waiting; the box blocks input to its owner's window until it is answered.
  box->open();
}

void ShowOkBox(QWidget* owner, const std::string& text, const std::string& caption,
               BoxIcon icon) {
  // The empty callback means nobody waits for the answer.
  OpenMessageBox({owner, text, caption, BoxButtons::kOk, icon}, {});
}

std::string DefaultCaption() {
  const QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty()) return "quillet";
  // Only the last suffix is dropped: "tool.v2.bin" gives "tool.v2".
  return QFileInfo(path).completeBaseName().toStdString();
}

}  // namespace quillet::ui
