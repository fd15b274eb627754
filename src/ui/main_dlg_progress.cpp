// Progress as the window shows it during a job: the step the engine reports ("[2] name")
// becomes "clip 2 of 4: name", the bar covers the whole job rather than one clip, and the
// time line says about how long the job still needs.
#include <QLabel>
#include <QProgressBar>

#include "core/format_text.h"
#include "engine/job_progress.h"
#include "ui/kit/control_id.h"
#include "ui/main_dlg.h"
#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

JobProgress MainDlg::CurrentJobProgress() const {
  JobProgress progress;
  progress.clipIndex = state_.m_nClipIndex;
  // Clips of a size: the count is only a bound.
  progress.clipCount = state_.m_nSplitMode == kSplitEveryMegabytes ? 0 : state_.m_nClipCount;
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  progress.withDiscPass =
      profile != nullptr && std::string_view(profile->profile_shortname).find("img") !=
                                std::string_view::npos;
  progress.discPass = jobDiscPass_;
  progress.clipFraction = jobStepFraction_;
  return progress;
}

void MainDlg::StartJobProgress() {
  jobClock_.start();
  jobDiscPass_ = false;
  jobStepFraction_ = 0.0;
}

void MainDlg::ShowJobPosition(int position) {
  const int span = m_progress->maximum() - m_progress->minimum();
  jobStepFraction_ = span > 0 ? static_cast<double>(position - m_progress->minimum()) / span : 0.0;
  const double whole = WholeJobFraction(CurrentJobProgress());
  m_progress->setValue(m_progress->minimum() + static_cast<int>(whole * span));
}

std::string MainDlg::JobStepLabel(const std::string& engineText) {
  // The engine says "[N] what"; what is the clip being encoded, or a disc step's name.
  std::string what = engineText;
  if (!what.empty() && what.front() == '[') {
    const std::size_t close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  if (what == state_.m_strClipName) {
    what = BaseName(what);
  } else if (!what.empty()) {
    jobDiscPass_ = true;
  }
  return JobStepText(CurrentJobProgress(), what);
}

std::string MainDlg::JobTimeLabel() const {
  const double whole = WholeJobFraction(CurrentJobProgress());
  return JobTimeText(jobClock_.isValid() ? jobClock_.elapsed() / 1000.0 : 0.0, whole) +
         FormatText("      Progress: %.2f%%", whole * 100.0);
}

}  // namespace quillet::ui
