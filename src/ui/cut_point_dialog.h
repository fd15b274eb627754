// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What to look for in the video, and how closely: the kind of cut point and its thresholds.
// Opened without a loop of its own; Find hands the choice back by a signal.
#include <QDialog>

#include "media/cut_points.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace quillet::ui {

class CutPointDialog : public QDialog {
  Q_OBJECT

 public:
  CutPointDialog(media::CutPointKind kind, const media::CutPointSettings& settings,
                 QWidget* parent = nullptr);

  media::CutPointKind Kind() const;
  media::CutPointSettings Settings() const;

 signals:
  void findRequested(int kind, const quillet::media::CutPointSettings& settings);

 private:
  void ShowKind();

  QComboBox* kind_ = nullptr;
  QDoubleSpinBox* sceneThreshold_ = nullptr;
  QDoubleSpinBox* minScene_ = nullptr;
  QDoubleSpinBox* blackPicture_ = nullptr;
  QDoubleSpinBox* blackPixel_ = nullptr;
  QDoubleSpinBox* minBlack_ = nullptr;
  QDoubleSpinBox* silenceDb_ = nullptr;
  QDoubleSpinBox* minSilence_ = nullptr;
  QCheckBox* stretchEnds_ = nullptr;
  std::vector<QWidget*> sceneRows_, blackRows_, silenceRows_;
};

}  // namespace quillet::ui
