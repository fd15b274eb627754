// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/open_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

// Opens a dialog through OpenDialog once for each result and checks the order of events. The call
// returns with the dialog shown and the callback not yet run; done() then runs the callback while
// the dialog still exists, and the deletion follows later.
TEST(OpenDialogTest, ReturnsAtOnceAndTheEndRunsWithTheResultBeforeTheDialogGoes) {
  for (const int result : {int{QDialog::Accepted}, int{QDialog::Rejected}}) {
    QWidget owner;
    owner.show();
    QPointer<QDialog> dialog = new QDialog(&owner);
    int given = -1;
    bool readable = false;
    OpenDialog(dialog, [&](int r) {
      given = r;
      readable = dialog != nullptr;
    });
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible()) << result;
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data()) << result;
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << result;
    EXPECT_EQ(given, -1) << "nothing waits for the dialog";

    dialog->done(result);
    EXPECT_EQ(given, result);
    EXPECT_TRUE(readable) << result;
    // No event loop runs here, so the deferred delete has to be delivered by hand before the
    // QPointer can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "a closed dialog is deleted";
  }
}

}  // namespace
}  // namespace quillet::ui
