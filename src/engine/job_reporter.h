// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a running job talks to whoever started it: the window, the command line or a test.
// The engine never reaches into a window; it reports what happens through this interface and
// asks its questions here.
#include <cstdint>
#include <string>

#include "protocol/progress_kind.h"

namespace quillet {

enum class MessageButtons { kOk, kOkCancel };
enum class MessageAnswer { kOk, kCancel };

enum class JobPhase {
  kEncoding,   // a clip is being encoded
  kDiscImage,  // a clip is being turned into a disc image
};

struct JobProgress {
  JobPhase phase = JobPhase::kEncoding;
  ProgressKind kind = kProgressEncoding;
  int clipNumber = 0;  // k of "clip k of N", from 1
  int clipCount = 0;   // N
  int clipsRunning = 1;        // clips encoded at this moment
  std::string clipPath;
  std::string phaseText;       // the status line: "[k] path", "[k] Creating DVD Image", ...
  int position = 0;            // the bar: the current step, 0..10000
  int jobPosition = 0;         // the whole job, 0..10000
  double elapsedSeconds = 0.0;
  double remainingSeconds = -1.0;  // estimated time left; negative while unknown
  std::string timeText;        // "Elapsed Time:hh:mm:ss      Progress: p%"
};

// One clip written to disk.
struct ClipReport {
  int clipIndex = 0;
  std::string path;
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  std::int64_t bytes = 0;
  bool reused = false;  // made before, by another run of the same plan unit
};

class JobReporter {
 public:
  virtual ~JobReporter() = default;

  // A message with an OK button, or a question with OK and Cancel; returns the answer.
  virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                    MessageButtons buttons) = 0;

  // The checks have passed and the job's work begins (the window turns busy), and the end of
  // that work, whatever its outcome.
  virtual void JobStarted(int clipCount) = 0;
  virtual void JobEnded() = 0;

  // Progress, at most five times a second.
  virtual void ShowProgress(const JobProgress& progress) = 0;
  // A phase announced before its tool reports ("Creating VCD Image").
  virtual void ShowPhase(const std::string& text) = 0;
  virtual void ClipMade(const ClipReport&) {}

  // The player stops before a job's tools run.
  virtual void StopPlayback() {}
  // Handles pending input and painting while the job waits for its tools.
  virtual void ProcessEvents() {}
  // Ends the whole program at once; a test's reporter throws instead.
  [[noreturn]] virtual void EndProcess(int exitCode) = 0;
};

}  // namespace quillet
