// The line under the splitting mode that says what Split will make, kept up to date as the
// marks, the mode, its number and the output settings change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "core/paths.h"
#include "engine/copy_cut_mode.h"
#include "engine/job_summary.h"
#include "engine/key_frame_snap.h"
#include "ui/kit/num_edit.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"

namespace quillet::ui {

double MainDlg::EstimatedKilobitsPerSecond() const {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr) return 0.0;
  const double video = NumberAt(profile->video_bitrate, outputPanel_->VideoQualityEntry());
  const double audio = NumberAt(profile->audio_bitrate, outputPanel_->AudioQualityEntry());
  if (profile->flag_onlyaudio != 0) return audio;
  if (video > 0) return video + audio;
  // "Same as source": the source's own average rate.
  const double duration = state_.m_dDuration;
  const std::uint32_t bytes = GetFileSize32(state_.m_strSourcePath);
  if (!(duration > 0) || bytes == 0xFFFFFFFFu) return 0.0;
  return bytes * 8.0 / 1000.0 / duration;
}

void MainDlg::UpdateJobSummary() {
  if (jobSummary_ == nullptr) return;
  if (state_.m_strSourcePath.empty()) {
    jobSummary_->clear();
    return;
  }
  SplitRequest request;
  request.markStart = state_.m_dMarkStart;
  request.markEnd = state_.m_dMarkEnd;
  for (int i = 0; i < 4; ++i) {
    if (modeButtons_[i]->isChecked()) request.splitMode = i;
  }
  request.clipsValue = m_editClips->Value();
  request.secondsValue = m_editSeconds->Value();
  request.megabytesValue = m_editMB->Value();
  std::string text = JobSummaryText(SummariseJob(request, EstimatedKilobitsPerSecond()));
  if (text.empty()) {
    jobSummary_->setText(QStringLiteral("Mark a range to split."));
    return;
  }
  // A key-frame copy starts its clips on key frames, not on the marks: say where, once the
  // source's key frames are known.
  const int index = outputPanel_->ProfileIndexFromSelection();
  const OutputProfile* profile = profiles_.ProfileAt(index);
  const ProfileChoice* choice = profiles_.ChoiceAt(index);
  const bool keyFrameCopy =
      profile != nullptr && choice != nullptr &&
      std::string_view(profile->profile_shortname).find("original") != std::string_view::npos &&
      CopyCutFromSetting(choice->copy_cut) == CopyCutMode::kKeyFrame;
  if (keyFrameCopy && keyFrameSource_ == state_.m_strSourcePath && !keyFrameTimes_.empty()) {
    const std::string starts = KeyFrameStartsText(request, keyFrameTimes_, state_.m_dDuration);
    if (!starts.empty()) text += "\n" + starts;
  }
  jobSummary_->setText(FromStd(text));
}

void MainDlg::ConnectJobSummary() {
  for (QRadioButton* mode : modeButtons_) {
    connect(mode, &QRadioButton::toggled, this, &MainDlg::UpdateJobSummary);
  }
  for (CNumEdit* edit : {m_editClips, m_editSeconds, m_editMB}) {
    connect(edit, &QLineEdit::textChanged, this, &MainDlg::UpdateJobSummary);
  }
  connect(outputPanel_, &OutputSettingsPanel::formatSelectionChanged, this,
          &MainDlg::UpdateJobSummary);
  connect(outputPanel_, &OutputSettingsPanel::qualityChanged, this, &MainDlg::UpdateJobSummary);
  connect(outputPanel_, &OutputSettingsPanel::formatSelectionChanged, this,
          &MainDlg::RefreshKeyFrameTicks);
}

}  // namespace quillet::ui
