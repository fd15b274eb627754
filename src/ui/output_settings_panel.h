// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Output Settings" group: the output format list of the shown profiles and, for the
// current profile, its quality, size, frame rate or TV standard, aspect, letter box and
// audio quality. Choices move into the profile's record only when the window stores them,
// which it is asked to do before every switch, so switching never loses them.
#include <QGroupBox>
#include <set>
#include <string>

#include "core/app_settings.h"
#include "core/output_profile.h"
#include "engine/splitter_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStringListModel;

namespace quillet::ui {

// The format list's entries carry this: a profile's index in the database, -1 for a group's
// heading, -2 for the visibility entry.
inline constexpr int kFormatListProfileRole = Qt::UserRole + 1;

class OutputSettingsPanel : public QGroupBox {
  Q_OBJECT

 public:
  // `source` is the window's shared state: a disc profile's aspect follows the opened
  // video's shape. `displayName` is the caption of the panel's dialogs.
  OutputSettingsPanel(AppSettings& settings, ProfileTable& profiles, const SplitterState& source,
                      std::string displayName, QWidget* parent = nullptr);

  // Lists the shown profiles, selects the current one (or the nearest shown one before it)
  // and shows its options.
  void FillFormatList();
  // The profile the list's selection names; the profile count when none.
  int ProfileIndexFromSelection() const;
  // For a disc profile, selects the aspect entry of the opened video's shape (16:9 for a
  // wide source) and the TV type of its rate (PAL for 25 and 50 fps, NTSC for 30000/1001 and
  // its kin), each unless the user picked one for this profile in this run.
  void MatchDiscAspectToSource();

  // The choices as the panel shows them.
  void ReadChoices(WindowChoices& choices) const;
  int VideoQualityEntry() const;
  int AudioQualityEntry() const;
  // Less room between the rows, for a window too short for the usual spacing.
  void SetCompact(bool compact);
  // The disc label takes the size list's place for disc image profiles.
  QLineEdit* DiscLabelField() const { return discLabelField_; }

 signals:
  // Before the profile changes or a dialog reads the profiles' records: the window stores
  // the choices it shows.
  void choicesNeeded();
  // The format list was filled from the settings; its options follow.
  void formatListFilled();
  // The current profile's options are shown.
  void profileApplied();
  // The format list's selection, or a quality that the summary counts with, changed.
  void formatSelectionChanged();
  void qualityChanged();
  // A profile's advanced settings were edited.
  void advancedSettingsChanged();

 private:
  void MatchDiscStandardToSource();
  // The shown profiles under their groups' headings, the recently used ones first, then the
  // visibility entry; selects the current profile without announcing it.
  void ListFormats();
  // The list entry of a profile; -1 when it has none.
  int EntryOf(int profileIndex) const;
  void ShowSelectedName();
  void OnFilterChosen(const QString& name);
  void CreateControls();
  void ConnectHandlers();
  void ApplyProfileOptions();
  bool HasVisibilityEntry() const;
  void ShowCustomSizeEntry(int width, int height);
  void OnOutputFormatChange();
  void OnVideoSizeChange();
  void OnTvTypeChange();
  void OnAdvancedSettings();

  AppSettings& settings_;
  ProfileTable& profiles_;
  const SplitterState& source_;
  std::string displayName_;

  QComboBox* m_cmbOutputFormat = nullptr;
  QStringListModel* filterNames_ = nullptr;  // the shown profiles' names, for the filter
  QComboBox* m_cmbVideoQuality = nullptr;
  QLabel* sizeLabel_ = nullptr;  // 1072
  QComboBox* m_cmbVideoSize = nullptr;
  QLineEdit* discLabelField_ = nullptr;
  QLabel* frameRateLabel_ = nullptr;  // 1069
  QComboBox* m_cmbFrameRate = nullptr;
  QComboBox* m_cmbTvType = nullptr;
  QComboBox* m_cmbAspect = nullptr;
  QComboBox* m_cmbAudioQuality = nullptr;
  QCheckBox* m_chkLetterBox = nullptr;

  int m_nLastFormat = 0;
  // Profiles whose aspect the user picked in this run; the others follow the source's shape.
  std::set<int> aspectPicked_;
  std::set<int> tvTypePicked_;  // disc profiles whose TV type the user picked
};

}  // namespace quillet::ui
