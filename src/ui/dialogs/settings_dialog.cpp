// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/kit/control_id.h"

namespace quillet::ui {

// Presents the program-wide settings as a form and copies them back when the user presses OK. The
// constructor creates the widgets, fills them from settings_ and lays them out; accept reads the
// same widgets into the same fields, while Cancel goes to reject and leaves the settings as they
// were. The settings are held by reference and must outlive the dialog. Both drop-down lists store
// the row number itself, so the order of their entries is part of the stored format.
SettingsDialog::SettingsDialog(AppSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(tr("Settings"));

  decodeEngine_ = new QComboBox(this);
  SetControlId(decodeEngine_, kDecodeEngineListId);
  // The row is the stored DecodeEngine value: 0 for the first entry, 1 for the second, 2 for the
  // third. Reordering the entries or inserting one between them would change what existing
  // settings mean.
  decodeEngine_->addItems({tr("Auto"), tr("Build-in Decoder"), tr("Windows Direct Show")});

  cpuUsage_ = new QComboBox(this);
  SetControlId(cpuUsage_, kCpuUsageListId);
  // Stored by row as well: 0 is the 100% entry, 1 the 85% entry and 2 the 70% entry.
  cpuUsage_->addItems({tr("100% CPU Usage, 100% Conversion Speed"),
                       tr("About 85% CPU Usage,  85% Conversion Speed"),
                       tr("About 70% CPU Usage,  70% Conversion Speed")});

  // Clips of one job may be encoded side by side; clips of N MB always follow each other.
  parallelClips_ = new QSpinBox(this);
  SetControlId(parallelClips_, kParallelClipsId);
  // The special text below is shown in place of the range's minimum, so the range has to start at
  // 0 for 0 to carry it.
  parallelClips_->setRange(0, 64);
  // The number in the text is only for information and is kept at 1 or more; what gets stored for
  // this choice is 0, not the core count.
  parallelClips_->setSpecialValueText(
      tr("As many as processor cores (%1)").arg(std::max(1, QThread::idealThreadCount())));
  // Brings a stored number outside the range to its nearest end: 100 becomes 64, and -3 becomes 0,
  // which shows the special text.
  parallelClips_->setValue(std::clamp(settings_.ParallelClips, 0, 64));

  shutdownWhenDone_ =
      new QCheckBox(tr("Automatically shut down the computer when the job is finished."), this);
  SetControlId(shutdownWhenDone_, kShutdownWhenDoneId);

  // Words split at blanks and started without a shell, as the shutdown command is.
  jobEndCommand_ = new QLineEdit(this);
  SetControlId(jobEndCommand_, kJobEndCommandId);
  jobEndCommand_->setText(QString::fromStdString(settings_.JobEndCommand));
  jobEndCommand_->setPlaceholderText(tr("For example: paplay /usr/share/sounds/done.oga"));
  jobEndCommand_->setToolTip(
      tr("Run when a job has made all its clips. Its words are split at blanks; no shell "
         "reads it."));
  auto* commandLabel = new QLabel(tr("Command to run when the job is finished:"), this);
  commandLabel->setBuddy(jobEndCommand_);
  // Gives assistive tools the label's words without the colon.
  jobEndCommand_->setAccessibleName(tr("Command to run when the job is finished"));

  // A stored number that names no entry leaves the list without a selection.
  decodeEngine_->setCurrentIndex(settings_.DecodeEngine < decodeEngine_->count()
                                     ? settings_.DecodeEngine : -1);
  // The entries must already be in the list, since with a count of 0 no stored number from 0 up
  // would pass. With three entries a stored 2 selects the last one, and a stored 3 gives -1.
  cpuUsage_->setCurrentIndex(settings_.CPUUsage < cpuUsage_->count() ? settings_.CPUUsage : -1);
  // Any nonzero value ticks the box; accept writes it back as 1.
  shutdownWhenDone_->setChecked(settings_.ShutdownWhenDone != 0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Video decode engine:"), this), 0, 0);
  grid->addWidget(decodeEngine_, 0, 1);
  grid->addWidget(new QLabel(tr("CPU Usage:"), this), 1, 0);
  grid->addWidget(cpuUsage_, 1, 1);
  grid->addWidget(new QLabel(tr("Clips encoded at once:"), this), 2, 0);
  grid->addWidget(parallelClips_, 2, 1);
  grid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(6);
  layout->addWidget(commandLabel);
  layout->addWidget(jobEndCommand_);
  layout->addWidget(shutdownWhenDone_);
  layout->addStretch(1);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

// Needs no checks of its own, because the spin box and the lists limit what can be chosen. A list
// left without a selection stores -1, which selects nothing the next time too. The fields are
// written before the base call closes the dialog, so whoever is told of the closing finds the new
// values.
void SettingsDialog::accept() {
  settings_.DecodeEngine = decodeEngine_->currentIndex();
  settings_.CPUUsage = cpuUsage_->currentIndex();
  settings_.ParallelClips = parallelClips_->value();
  settings_.ShutdownWhenDone = shutdownWhenDone_->isChecked() ? 1 : 0;
  // A command made of blanks alone is stored as an empty string.
  settings_.JobEndCommand = jobEndCommand_->text().trimmed().toStdString();
  QDialog::accept();
}

}  // namespace quillet::ui
