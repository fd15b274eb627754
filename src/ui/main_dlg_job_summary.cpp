// The line under the splitting mode that says what Split will make, kept up to date as the
// marks, the mode, its number and the output settings change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "core/paths.h"
#include "engine/job_summary.h"
#include "ui/kit/num_edit.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"

namespace quillet::ui {

double MainDlg::EstimatedKilobitsPerSecond() const {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr) return 0.0;
  const double video = NumberAt(profile->video_bitrate, m_cmbVideoQuality->currentIndex());
  const double audio = NumberAt(profile->audio_bitrate, m_cmbAudioQuality->currentIndex());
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
  const std::string text = JobSummaryText(SummariseJob(request, EstimatedKilobitsPerSecond()));
  jobSummary_->setText(text.empty() ? QStringLiteral("Mark a range to split.") : FromStd(text));
}

void MainDlg::ConnectJobSummary() {
  for (QRadioButton* mode : modeButtons_) {
    connect(mode, &QRadioButton::toggled, this, &MainDlg::UpdateJobSummary);
  }
  for (CNumEdit* edit : {m_editClips, m_editSeconds, m_editMB}) {
    connect(edit, &QLineEdit::textChanged, this, &MainDlg::UpdateJobSummary);
  }
  for (QComboBox* list : {m_cmbOutputFormat, m_cmbVideoQuality, m_cmbAudioQuality}) {
    connect(list, &QComboBox::currentIndexChanged, this, &MainDlg::UpdateJobSummary);
  }
  connect(m_cmbOutputFormat, &QComboBox::currentIndexChanged, this,
          &MainDlg::RefreshKeyFrameTicks);
}

}  // namespace quillet::ui
