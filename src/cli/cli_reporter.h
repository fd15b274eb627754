// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a job run from the command line reports: a progress bar on a terminal, plain lines
// otherwise, or one JSON object per line on standard output.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "engine/job_reporter.h"
#include "media/cut_points.h"

namespace quillet::cli {

// The schema of the --json lines; every line carries it, so a reader can tell a newer one.
inline constexpr int kJsonSchema = 1;

using ::quillet::JsonString;

class CliReporter : public JobReporter {
 public:
  CliReporter(bool json, bool terminal) : json_(json), terminal_(terminal) {}

  void SetFile(const std::string& path) { file_ = path; }
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                            MessageButtons buttons) override;
  void JobStarted(int clipCount) override;
  void JobEnded() override;
  void ShowProgress(const JobProgress& progress) override;
  void ShowPhase(const std::string& text) override;
  void ClipMade(const ClipReport& clip) override;
  // How far the search for cut points has got (0 to 1), and for how long it has run.
  void ShowSearch(double fraction, double elapsedSeconds);
  // One point found, for --list-cut-points: a line on standard output, or a JSON object.
  void CutPointFound(const media::CutPoint& point);
  [[noreturn]] void EndProcess(int exitCode) override;

  // Writes one line of the report to standard output. A line that cannot be written (the
  // reader is gone, the disk is full) is remembered: the job is then stopped, since nobody
  // would learn what it made.
  void Emit(const std::string& line);
  bool OutputLost() const { return outputError_ != 0; }
  int OutputError() const { return outputError_; }

  const std::vector<ClipReport>& Clips() const { return clips_; }
  const std::vector<std::string>& Messages() const { return messages_; }
  void ClearFile() {
    clips_.clear();
    messages_.clear();
  }

 private:
  void ClearBar();

  bool json_;
  bool terminal_;
  bool barShown_ = false;
  std::string file_;
  std::vector<ClipReport> clips_;
  std::vector<std::string> messages_;
  int outputError_ = 0;
};

// `"key":"text"`, and beside it `"key_hex":"..."` with the exact bytes when the text is not
// UTF-8 (its literal then carries \u00XX for each byte that is not).
std::string JsonNameFields(const std::string& key, const std::string& text);

}  // namespace quillet::cli
