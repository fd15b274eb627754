// The "Output Settings" group: the output format list of the shown profiles and, for the
// current profile, its quality, size, frame rate or TV standard, aspect, letter box and
// audio quality. Choices move into the profile's record only through SaveChoices, which
// runs before every switch, so switching never loses them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/format_text.h"
#include "ui/dialogs/advanced_settings_dialog.h"
#include "ui/dialogs/custom_resolution_dialog.h"
#include "ui/dialogs/format_visibility_dialog.h"
#include "ui/dialogs/option_list.h"
#include "ui/kit/message_box.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

inline constexpr char kHideFormatsEntry[] = "Hide Output Formats...";
inline constexpr char kMoreFormatsEntry[] = "More Output Formats...";
inline constexpr char kCustomPrefix[] = "Custom";
// With this many profiles or fewer the list has no entry for the visibility dialog.
inline constexpr int kProfilesWithoutVisibilityEntry = 6;

bool IsShown(const ProfileChoice* choice) { return choice != nullptr && choice->showprofile == 1; }

bool BeginsWithCustom(const QComboBox* box, int index) {
  return index < box->count() && box->itemText(index).startsWith(kCustomPrefix);
}

}  // namespace

bool MainDlg::HasVisibilityEntry() const {
  return settings_.ProfileCount > kProfilesWithoutVisibilityEntry;
}

void MainDlg::FillOutputFormatList() {
  m_cmbOutputFormat->clear();
  int shown = 0;
  for (int i = 0; i < settings_.ProfileCount; ++i) {
    if (!IsShown(profiles_.ChoiceAt(i))) continue;
    const OutputProfile* profile = profiles_.ProfileAt(i);
    m_cmbOutputFormat->addItem(profile != nullptr ? QString::fromUtf8(profile->name) : QString());
    ++shown;
  }
  state_.m_strOutputFolder = settings_.OutputFolder;

  // The current profile's entry, or the nearest shown one before it when it is hidden.
  const int current = settings_.OutputFormat;
  int hiddenUpToCurrent = 0;
  for (int i = 0; i <= current && i < settings_.ProfileCount; ++i) {
    if (!IsShown(profiles_.ChoiceAt(i))) ++hiddenUpToCurrent;
  }
  const int entry = current - hiddenUpToCurrent;
  m_cmbOutputFormat->setCurrentIndex(current >= 0 && entry >= 0 && entry < shown ? entry : -1);
  m_nLastFormat = settings_.OutputFormat;

  if (HasVisibilityEntry()) {
    m_cmbOutputFormat->addItem(shown == settings_.ProfileCount ? kHideFormatsEntry
                                                               : kMoreFormatsEntry);
  }
  ApplyProfileOptions();
}

int MainDlg::ProfileIndexFromSelection() const {
  const int selected = m_cmbOutputFormat->currentIndex();
  int count = 0;
  for (int i = 0; i < settings_.ProfileCount; ++i) {
    if (!IsShown(profiles_.ChoiceAt(i))) continue;
    if (count == selected) return i;
    ++count;
  }
  return settings_.ProfileCount;
}

void MainDlg::ApplyProfileOptions() {
  settings_.OutputFormat = ProfileIndexFromSelection();
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  const ProfileChoice* choice = profiles_.ChoiceAt(settings_.OutputFormat);
  if (settings_.OutputFormat < 0 || settings_.OutputFormat >= settings_.ProfileCount ||
      profile == nullptr || choice == nullptr) {
    return;
  }

  FillComboBox(m_cmbVideoQuality, profile->video_quality, choice->video_quality);
  if (IsDiscProfile(*profile)) {
    const bool image = IsDiscImageProfile(*profile);
    sizeLabel_->setText(image ? "Disc Lable:" : "Width/Height:");
    discLabelField_->setVisible(image);
    m_cmbVideoSize->setVisible(!image);
    if (!image) FillSingleEntry(m_cmbVideoSize, profile->video_size, choice->video_tvtype);
    m_cmbFrameRate->hide();
    m_cmbTvType->show();
    frameRateLabel_->setText("TV Type:");
    FillComboBox(m_cmbTvType, profile->video_tvtype, choice->video_tvtype);
  } else {
    m_cmbVideoSize->show();
    discLabelField_->hide();
    sizeLabel_->setText("Width/Height:");
    FillComboBox(m_cmbVideoSize, profile->video_size, choice->video_size);
    if (BeginsWithCustom(m_cmbVideoSize, 1) && choice->custom_width != 0) {
      ShowCustomSizeEntry(choice->custom_width, choice->custom_height);
      m_cmbVideoSize->setCurrentIndex(
          choice->video_size >= 0 && choice->video_size < m_cmbVideoSize->count()
              ? choice->video_size
              : -1);
    }
    m_cmbFrameRate->show();
    m_cmbTvType->hide();
    frameRateLabel_->setText("Frame Rate:");
    FillComboBox(m_cmbFrameRate, profile->video_frame, choice->video_frame);
  }
  m_chkLetterBox->setChecked(choice->video_letterbox != 0);
  FillComboBox(m_cmbAspect, profile->video_aspect, choice->video_aspect);
  MatchDiscAspectToSource();
  FillComboBox(m_cmbAudioQuality, profile->audio_quality, choice->audio_quality);

  state_.m_strDiscLabel = settings_.DiscLabel;
  UpdateControlsFromMembers();
}

void MainDlg::MatchDiscAspectToSource() {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (!profile || !IsDiscProfile(*profile) || aspectPicked_.count(settings_.OutputFormat) ||
      state_.m_nVideoWidth <= 0 || state_.m_nVideoHeight <= 0) {
    return;
  }
  const bool wide = state_.m_nVideoWidth * 3 > state_.m_nVideoHeight * 4 * 1.1;
  const int index = m_cmbAspect->findText(wide ? "16:9" : "4:3", Qt::MatchContains);
  if (index >= 0) m_cmbAspect->setCurrentIndex(index);
}

void MainDlg::VideoOpened() { MatchDiscAspectToSource(); }

void MainDlg::ShowCustomSizeEntry(int width, int height) {
  m_cmbVideoSize->removeItem(1);
  m_cmbVideoSize->insertItem(1, FromStd(FormatText("Custom (%dx%d)", width, height)));
}

void MainDlg::OnOutputFormatChange() {
  SaveChoices();
  if (HasVisibilityEntry() && m_cmbOutputFormat->currentIndex() == m_cmbOutputFormat->count() - 1) {
    FormatVisibilityDialog dialog(settings_, profiles_, ctx_.displayName, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    settings_.OutputFormat =
        !accepted || dialog.CurrentStillShown() == 1 ? m_nLastFormat : dialog.FirstShown();
    FillOutputFormatList();
    return;
  }
  ApplyProfileOptions();
  m_nLastFormat = settings_.OutputFormat;
}

void MainDlg::OnVideoSizeChange() {
  if (m_cmbVideoSize->currentIndex() != 1 || !BeginsWithCustom(m_cmbVideoSize, 1)) return;
  ProfileChoice* choice = profiles_.ChoiceAt(settings_.OutputFormat);
  if (choice == nullptr) return;
  CustomResolutionDialog dialog(QString::number(choice->custom_width),
                                QString::number(choice->custom_height), ctx_.displayName, this);
  if (dialog.exec() == QDialog::Accepted) {
    choice->custom_width = LeadingDecimal(dialog.WidthText());
    choice->custom_height = LeadingDecimal(dialog.HeightText());
    ShowCustomSizeEntry(choice->custom_width, choice->custom_height);
    m_cmbVideoSize->setCurrentIndex(1);
  } else if (choice->custom_width == 0) {
    m_cmbVideoSize->setCurrentIndex(0);
  }
}

void MainDlg::OnTvTypeChange() {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr) return;
  FillSingleEntry(m_cmbVideoSize, profile->video_size, m_cmbTvType->currentIndex());
}

void MainDlg::OnAdvancedSettings() {
  SaveChoices();
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr || profiles_.ChoiceAt(settings_.OutputFormat) == nullptr) {
    ShowOkBox(this, "Fail to get output format settings. ", DefaultCaption());
    return;
  }
  AdvancedSettingsDialog dialog(IsDiscProfile(*profile), settings_, profiles_, this);
  dialog.exec();
  UpdateJobSummary();  // the copy's cut may have changed
}

}  // namespace quillet::ui
