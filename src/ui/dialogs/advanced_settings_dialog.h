// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Edits the current profile's codecs and sample rate and the global volume and DVD chapter
// length. The disc variant also shows the frame size and rate that go with the stored TV
// standard, read-only in effect. Results go into the records in memory on OK only; the next
// save of the window's choices writes them to the settings file.
#include <QDialog>

#include "core/app_settings.h"
#include "core/output_profile.h"

class QComboBox;
class QLabel;

namespace quillet::ui {

// Template ids of the two variants.
inline constexpr int kAdvancedPlainTemplate = 171;
inline constexpr int kAdvancedDiscTemplate = 172;

// Index of "Original" in the volume list: the volume is left as it is.
inline constexpr int kOriginalVolumeIndex = 8;

class AdvancedSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  AdvancedSettingsDialog(bool discVariant, AppSettings& settings, ProfileTable& profiles,
                         QWidget* parent = nullptr);

  // Stores the selections, then closes with OK.
  void accept() override;

 private:
  void BuildControls();
  void FillFromProfile();

  bool disc_;
  AppSettings& settings_;
  // Both null when no profile is current.
  const OutputProfile* profile_ = nullptr;
  ProfileChoice* choice_ = nullptr;

  QComboBox* m_cmbOutputFormat = nullptr;
  QComboBox* m_cmbVideoCodec = nullptr;
  QComboBox* m_cmbVideoSize = nullptr;   // disc variant only
  QComboBox* m_cmbFrameRate = nullptr;   // disc variant only
  QComboBox* m_cmbAudioCodec = nullptr;
  QComboBox* m_cmbSampleRate = nullptr;
  QComboBox* m_cmbVolume = nullptr;
  QLabel* m_lblChapter = nullptr;        // disc variant only
  QComboBox* m_cmbChapter = nullptr;     // disc variant only
  QComboBox* m_cmbCopyCut = nullptr;     // copy profiles only
};

// How a copy profile cuts its copy, as the list shows it (index = CopyCutMode).
inline constexpr int kCopyCutListId = 1090;
inline constexpr const char* kCopyCutTexts[] = {
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "Exact (frames as marked)"),
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "Key frames (fast)")};

}  // namespace quillet::ui
