// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "ui/kit/control_id.h"

namespace quillet::ui {
namespace {

// Checks that the settings dialog shows the stored settings, writes them back on OK and leaves
// them alone on Cancel. Controls looks up the widgets once per dialog and holds plain pointers to
// them; the dialog owns the widgets, so the pointers are good only while it lives. The second test
// uses one settings object for two dialogs in turn, so the second shows what the first stored.
struct Controls {
  explicit Controls(QDialog& dialog)
      : engine(FindControl<QComboBox>(&dialog, kDecodeEngineListId)),
        cpu(FindControl<QComboBox>(&dialog, kCpuUsageListId)),
        shutdown(FindControl<QCheckBox>(&dialog, kShutdownWhenDoneId)),
        parallel(FindControl<QSpinBox>(&dialog, kParallelClipsId)),
        command(FindControl<QLineEdit>(&dialog, kJobEndCommandId)),
        buttons(dialog.findChild<QDialogButtonBox*>()) {}
  QComboBox* engine;
  QComboBox* cpu;
  QCheckBox* shutdown;
  QSpinBox* parallel;
  QLineEdit* command;
  QDialogButtonBox* buttons;
};

TEST(SettingsDialogTest, FreshSettingsShowTheFirstEntriesAndTheBoxClear) {
  AppSettings settings;
  SettingsDialog dialog(settings);
  Controls c(dialog);
  // Stops the test here if a control was not found, before its null pointer is used below.
  ASSERT_TRUE(c.engine && c.cpu && c.shutdown && c.parallel && c.command && c.buttons);
  EXPECT_EQ(dialog.windowTitle(), "Settings");
  ASSERT_EQ(c.engine->count(), 3);
  EXPECT_EQ(c.engine->itemText(1), "Build-in Decoder");
  EXPECT_EQ(c.engine->itemText(2), "Windows Direct Show");
  ASSERT_EQ(c.cpu->count(), 3);
  EXPECT_EQ(c.cpu->itemText(1), "About 85% CPU Usage,  85% Conversion Speed");
  EXPECT_EQ(c.cpu->itemText(2), "About 70% CPU Usage,  70% Conversion Speed");
  EXPECT_EQ(c.shutdown->text(), "Automatically shut down the computer when the job is finished.");

  EXPECT_EQ(c.engine->currentText(), "Auto");
  EXPECT_EQ(c.cpu->currentText(), "100% CPU Usage, 100% Conversion Speed");
  EXPECT_FALSE(c.shutdown->isChecked());
  EXPECT_EQ(c.parallel->value(), 0);
  // The value 0 is shown in words, not as a number. Only the start of the text is compared.
  EXPECT_TRUE(c.parallel->text().startsWith("As many as processor cores"));
  EXPECT_EQ(c.command->text(), "");
}

TEST(SettingsDialogTest, OkStoresTheChoicesAndCancelLeavesThem) {
  AppSettings settings;
  {
    SettingsDialog dialog(settings);
    Controls c(dialog);
    c.engine->setCurrentIndex(2);
    c.cpu->setCurrentIndex(1);
    c.shutdown->click();
    c.parallel->setValue(3);
    // The blanks at both ends are dropped when the command is stored, while the one between
    // program and argument stays.
    c.command->setText("  /usr/bin/paplay /usr/share/sounds/done.oga ");
    // The first dialog is gone at the end of this block, so the checks after it read the settings
    // without any widget behind them.
    c.buttons->button(QDialogButtonBox::Ok)->click();
  }
  EXPECT_EQ(settings.JobEndCommand, "/usr/bin/paplay /usr/share/sounds/done.oga");
  // The two lists are stored as the index of the chosen entry, and the check box as 1.
  EXPECT_EQ(settings.DecodeEngine, 2);
  EXPECT_EQ(settings.CPUUsage, 1);
  EXPECT_EQ(settings.ShutdownWhenDone, 1);
  EXPECT_EQ(settings.ParallelClips, 3);

  SettingsDialog dialog(settings);
  Controls c(dialog);
  EXPECT_EQ(c.engine->currentIndex(), 2);  // reopening shows what was stored
  EXPECT_EQ(c.cpu->currentIndex(), 1);
  EXPECT_TRUE(c.shutdown->isChecked());
  EXPECT_EQ(c.command->text(), "/usr/bin/paplay /usr/share/sounds/done.oga");
  // Each of these four controls is moved away from its stored value (the engine from 2 to 0, the
  // CPU list from 1 to 2), so a Cancel that stored any of them would show below.
  c.command->clear();
  c.engine->setCurrentIndex(0);
  c.cpu->setCurrentIndex(2);
  c.shutdown->click();
  c.buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(settings.DecodeEngine, 2);
  EXPECT_EQ(settings.CPUUsage, 1);
  EXPECT_EQ(settings.ShutdownWhenDone, 1);
  EXPECT_EQ(settings.JobEndCommand, "/usr/bin/paplay /usr/share/sounds/done.oga");
}

}  // namespace
}  // namespace quillet::ui
