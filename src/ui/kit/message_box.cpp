// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace quillet::ui {
namespace {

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

// Gives the box its buttons; returns the "Open Folder" button when it has one.
QPushButton* AddButtons(QMessageBox& box, BoxButtons buttons) {
  QPushButton* openFolder = nullptr;
  switch (buttons) {
    case BoxButtons::kOkOpenFolder:
      openFolder = box.addButton(QCoreApplication::translate("MessageBox", "Open &Folder"),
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
  }
  return openFolder;
}

BoxAnswer AnswerOf(const MessageBoxRequest& request, const QMessageBox& box,
                   const QPushButton* openFolder, int result) {
  if (openFolder != nullptr && box.clickedButton() == openFolder) return BoxAnswer::kOpenFolder;
  switch (result) {
    case QMessageBox::Ok: return BoxAnswer::kOk;
    case QMessageBox::Yes: return BoxAnswer::kYes;
    case QMessageBox::No: return BoxAnswer::kNo;
    default: break;
  }
  // Closing the box by its title bar counts as its negative answer.
  return request.buttons == BoxButtons::kYesNo ? BoxAnswer::kNo
         : request.buttons == BoxButtons::kOk  ? BoxAnswer::kOk
                                               : BoxAnswer::kCancel;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

BoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  if (Hook()) return Hook()(request);
  QMessageBox box(ToQtIcon(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QMessageBox::NoButton, request.owner);
  QPushButton* openFolder = AddButtons(box, request.buttons);
  const int result = box.exec();
  return AnswerOf(request, box, openFolder, result);
}

void OpenMessageBox(const MessageBoxRequest& request, std::function<void(BoxAnswer)> answered) {
  if (Hook()) {
    const BoxAnswer answer = Hook()(request);
    if (answered) answered(answer);
    return;
  }
  auto* box =
      new QMessageBox(ToQtIcon(request.icon), QString::fromStdString(request.caption),
                      QString::fromStdString(request.text), QMessageBox::NoButton, request.owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* openFolder = AddButtons(*box, request.buttons);
  QObject::connect(box, &QDialog::finished, box,
                   [request, box, openFolder, answered = std::move(answered)](int result) {
                     if (answered) answered(AnswerOf(request, *box, openFolder, result));
                   });
  box->open();
}

void ShowOkBox(QWidget* owner, const std::string& text, const std::string& caption,
               BoxIcon icon) {
  ShowMessageBox({owner, text, caption, BoxButtons::kOk, icon});
}

std::string DefaultCaption() {
  const QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty()) return "quillet";
  return QFileInfo(path).completeBaseName().toStdString();
}

}  // namespace quillet::ui
