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

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

BoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  if (Hook()) return Hook()(request);

  QMessageBox box(ToQtIcon(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QMessageBox::NoButton, request.owner);
  QPushButton* openFolder = nullptr;
  switch (request.buttons) {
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
  const int result = box.exec();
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
