// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide choices: how a video is decoded, how much processor time the tools take,
// and what happens when a job has finished (a command of the user's, a shutdown). Changes reach AppSettings on
// OK only; the settings file is written later by the main window.
#include <QDialog>

#include "core/app_settings.h"

class QCheckBox;
class QLineEdit;
class QComboBox;
class QSpinBox;

namespace quillet::ui {

inline constexpr int kDecodeEngineListId = 1059;
inline constexpr int kCpuUsageListId = 1060;
inline constexpr int kShutdownWhenDoneId = 1063;
inline constexpr int kParallelClipsId = 1067;
inline constexpr int kJobEndCommandId = 1070;

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsDialog(AppSettings& settings, QWidget* parent = nullptr);

  void accept() override;

 private:
  AppSettings& settings_;
  QComboBox* decodeEngine_ = nullptr;
  QComboBox* cpuUsage_ = nullptr;
  QSpinBox* parallelClips_ = nullptr;
  QCheckBox* shutdownWhenDone_ = nullptr;
  QLineEdit* jobEndCommand_ = nullptr;
};

}  // namespace quillet::ui
