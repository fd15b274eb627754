// SPDX-License-Identifier: GPL-3.0-or-later
// The line under the splitting mode that says what Split will make, kept up to date as the
// marks, the mode, its number and the output settings change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <filesystem>
#include <memory>

#include "core/copy_cut_mode.h"
#include "engine/copy_starts.h"
#include "engine/plan_maker.h"
#include "media/clip_size_floor.h"
#include "engine/job_builder.h"
#include "engine/job_summary.h"
#include "engine/key_frame_snap.h"
#include "engine/plan_maker.h"
#include "ui/kit/num_edit.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"

namespace quillet::ui {

double MainDlg::SummaryKilobitsPerSecond() const {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  const ProfileChoice* stored = profiles_.ChoiceAt(settings_.OutputFormat);
  if (profile == nullptr || stored == nullptr) return 0.0;
  // The qualities as the panel shows them: the profile's record has them only once stored.
  ProfileChoice choice = *stored;
  choice.video_quality = outputPanel_->VideoQualityEntry();
  choice.audio_quality = outputPanel_->AudioQualityEntry();
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(state_.m_strSourcePath, error);
  return quillet::EstimatedKilobitsPerSecond(*profile, choice, error ? 0 : bytes,
                                             state_.m_dDuration);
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
  request.split = SplitShown();
  JobSummaryWords words;
  words.bySizeOne = ToStd(tr("about %1 clip of up to %2 MB, %3 each"));
  words.bySizeMany = ToStd(tr("about %1 clips of up to %2 MB, %3 each"));
  words.one = ToStd(tr("%1 clip of %2"));
  words.many = ToStd(tr("%1 clips of %2"));
  words.lastDiffers = ToStd(tr(" (the last %1)"));
  words.aboutOne = ToStd(tr(", about %1 MB"));
  words.aboutEach = ToStd(tr(", about %1 MB each"));
  const int index = outputPanel_->ProfileIndexFromSelection();
  const OutputProfile* profile = profiles_.ProfileAt(index);
  const ProfileChoice* choice = profiles_.ChoiceAt(index);
  const bool keyFramesKnown = keyFrameSource_ == state_.m_strSourcePath && !keyFrameTimes_.empty();
  // The line reads the plan Split would make, names aside: the folder is not looked at on
  // every key typed. The mode and its numbers as the controls show them now, the profile as
  // the list has it chosen.
  SplitterState shown = state_;
  shown.m_split = request.split;
  AppSettings chosen = settings_;
  chosen.OutputFormat = index;
  const Job job = JobFromWindow(shown, chosen, profiles_);
  PlanInputs inputs;
  inputs.nameTaken = [](const std::string&) { return false; };
  inputs.withArguments = false;
  if (keyFramesKnown) inputs.keyFrameTimes = keyFrameTimes_;
  const Plan plan = profile != nullptr ? MakePlan(job, inputs) : Plan{};
  const JobSummary summary = profile != nullptr
                                 ? SummarisePlan(plan, SummaryKilobitsPerSecond())
                                 : SummariseJob(request, SummaryKilobitsPerSecond());
  std::string text = JobSummaryText(summary, words);
  if (text.empty()) {
    jobSummary_->setText(tr("Mark a range to split."));
    return;
  }
  // A key-frame copy starts its clips on key frames, not on the marks: say where, once the
  // source's key frames are known.
  const bool keyFrameCopy =
      profile != nullptr && choice != nullptr &&
      std::string_view(profile->profile_shortname).find("original") != std::string_view::npos &&
      CopyCutFromSetting(choice->copy_cut) == CopyCutMode::kKeyFrame;
  if (keyFrameCopy && keyFramesKnown) {
    const std::string starts = KeyFrameStartsText(request, keyFrameTimes_, state_.m_dDuration);
    if (!starts.empty()) text += "\n" + starts;
  }
  // An exact copy of a clip with nothing in it to copy from encodes it all again: said
  // before the job, with the cut that would copy it.
  const bool exactCopy =
      profile != nullptr && choice != nullptr &&
      std::string_view(profile->profile_shortname).find("original") != std::string_view::npos &&
      CopyCutFromSetting(choice->copy_cut) == CopyCutMode::kExact;
  if (exactCopy && keyFrameSource_ == state_.m_strSourcePath) {
    std::vector<std::pair<double, double>> spans;
    for (const PlanUnit& unit : plan.units) {
      if (unit.step == PlanStep::kClip) spans.emplace_back(unit.startUs / 1e6, unit.endUs / 1e6);
    }
    const std::vector<int> whole = WhollyEncodedClips(spans, exactStarts_, state_.m_dDuration);
    if (!whole.empty()) {
      QStringList numbers;
      for (const int k : whole) numbers << QString::number(k + 1);
      const QString said =
          whole.size() == spans.size()
              ? tr("The exact cut encodes every clip again whole: nothing in them can be "
                   "copied. A cut at key frames copies them.")
          : whole.size() == 1
              ? tr("The exact cut encodes clip %1 again whole: nothing in it can be copied. A "
                   "cut at key frames copies it.")
                    .arg(numbers.front())
              : tr("The exact cut encodes clips %1 again whole: nothing in them can be copied. "
                   "A cut at key frames copies them.")
                    .arg(numbers.join(", "));
      text += "\n" + ToStd(said);
    }
  }
  jobSummary_->setText(FromStd(text));
  jobSummary_->setToolTip(FromStd(text));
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
