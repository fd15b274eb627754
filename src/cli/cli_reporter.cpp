// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_reporter.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "core/format_text.h"

namespace quillet::cli {
namespace {

// The program's message texts carry blanks and line breaks for a dialog box; a line of text
// on a terminal wants neither at its ends.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \n");
  // With nothing but blanks and line breaks there is no last character to find either, so the
  // result is empty.
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \n");
  return text.substr(first, last - first + 1);
}

// Every JSON line begins with its type and the schema it follows.
std::string Head(const char* type) {
  // Leaves the object open after a comma: the caller adds at least one field, then the closing
  // brace and the line break.
  return std::string("{\"type\":\"") + type + "\",\"schema\":" + std::to_string(kJsonSchema) +
         ",";
}

// Rounds to the nearest second and shows a negative time as zero: 3725.6 becomes 3726, printed as
// 01:02:06.
std::string Clock(double seconds) {
  const int s = static_cast<int>(seconds < 0 ? 0 : seconds + 0.5);
  return FormatText("%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
}

}  // namespace

std::string JsonNameFields(const std::string& key, const std::string& text) {
  std::string fields = "\"" + key + "\":" + JsonString(text);
  if (!IsValidUtf8(text)) fields += ",\"" + key + "_hex\":\"" + HexBytes(text) + "\"";
  return fields;
}

void CliReporter::Emit(const std::string& line) {
  // After the first failure later lines are dropped, so the error kept is the one that started it.
  if (outputError_ != 0) return;
  errno = 0;
  // Flushing each line lets a reader follow the job as it runs, and makes a failed write show up
  // at the line it hit.
  if (std::fputs(line.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    // OutputLost() takes 0 to mean no failure, so EIO fills in where the library left errno unset.
    outputError_ = errno != 0 ? errno : EIO;
  }
}

void CliReporter::ClearBar() {
  // The bar is drawn only on a terminal and never with --json, so this check also keeps escape
  // codes out of a redirected stderr.
  if (!barShown_) return;
  std::fputs("\r\033[K", stderr);
  barShown_ = false;
}

// Keeps the message in messages_ in both modes, until ClearFile, besides printing it. The caption
// is left out.
MessageAnswer CliReporter::ShowMessage(const std::string& text, const std::string&,
                                       MessageButtons buttons) {
  const std::string line = Trimmed(text);
  messages_.push_back(line);
  if (json_) {
    Emit(Head("message") + JsonNameFields("file", file_) + ",\"text\":" +
         JsonString(line) + "}\n");
  } else {
    ClearBar();
    std::fprintf(stderr, "%s: %s\n", file_.c_str(), line.c_str());
  }
  // The only question is Stop's "really cancel?", and a stop asked for on the command line
  // is meant.
  (void)buttons;
  return MessageAnswer::kOk;
}

void CliReporter::JobStarted(int) {}

void CliReporter::JobEnded() {
  if (!json_) ClearBar();
}

void CliReporter::ShowProgress(const JobProgress& p) {
  // Positions count hundredths of a percent: 5025 is 50.25 %.
  const double percent = p.jobPosition / 100.0;
  if (json_) {
    Emit(Head("progress") + JsonNameFields("file", file_) +
         FormatText(",\"clip\":%d,\"clips\":%d,\"clip_percent\":%.2f,\"percent\":%.2f,"
                    "\"elapsed\":%.1f,\"remaining\":%.1f}\n",
                    p.clipNumber, p.clipCount, p.position / 100.0, percent, p.elapsedSeconds,
                    p.remainingSeconds));
    return;
  }
  if (!terminal_) return;
  constexpr int kWidth = 30;
  // Rounded down: at 50.25 % this is 15 of the 30 places, and the resize fills the rest with
  // dashes.
  const int filled = static_cast<int>(kWidth * percent / 100.0);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '-');
  // The temporary strings behind the c_str() calls live until the whole call ends. A negative
  // remaining time means there is no estimate, and the "left" part is dropped.
  std::fprintf(stderr, "\r\033[K[%s] %5.1f%%  clip %d of %d  %s elapsed%s", bar.c_str(), percent,
               p.clipNumber, p.clipCount, Clock(p.elapsedSeconds).c_str(),
               p.remainingSeconds >= 0 ? (", " + Clock(p.remainingSeconds) + " left").c_str() : "");
  barShown_ = true;
}

// Phases are reported only as JSON; without it they leave no trace.
void CliReporter::ShowPhase(const std::string& text) {
  if (json_) {
    Emit(Head("phase") + JsonNameFields("file", file_) + ",\"text\":" +
         JsonString(text) + "}\n");
  }
}

// Also collects the clip for Clips(). Outside JSON the path goes to stderr, and the "reused" key
// appears only when it is true.
void CliReporter::ClipMade(const ClipReport& clip) {
  clips_.push_back(clip);
  if (json_) {
    Emit(Head("clip") + JsonNameFields("file", file_) + "," + JsonNameFields("path", clip.path) +
         FormatText(",\"index\":%d,\"start\":%.3f,\"end\":%.3f,\"bytes\":%lld%s}\n", clip.clipIndex,
                    clip.startSeconds, clip.endSeconds, static_cast<long long>(clip.bytes),
                    clip.reused ? ",\"reused\":true" : ""));
  } else {
    // On a terminal above the bar, which the next progress report draws again.
    ClearBar();
    std::fprintf(stderr, "%s%s\n", clip.path.c_str(),
                 clip.reused ? " (made before and whole: kept as it is)" : "");
  }
}

void CliReporter::ShowSearch(double fraction, double elapsedSeconds) {
  // Assumes the search keeps its pace: a quarter done after 10 seconds gives 10 * 0.75 / 0.25 = 30
  // seconds left. In the first hundredth the estimate would jump about.
  const double remaining =
      fraction > 0.01 ? elapsedSeconds * (1.0 - fraction) / fraction : -1.0;  // -1: not yet known
  if (json_) {
    Emit(Head("search") + JsonNameFields("file", file_) +
         FormatText(",\"percent\":%.2f,\"elapsed\":%.1f,\"remaining\":%.1f}\n",
                    fraction * 100.0, elapsedSeconds, remaining));
    return;
  }
  if (!terminal_) return;
  std::fprintf(stderr, "\r\033[Kfinding cut points %5.1f%%  %s elapsed%s", fraction * 100.0,
               Clock(elapsedSeconds).c_str(),
               remaining >= 0 ? (", " + Clock(remaining) + " left").c_str() : "");
  barShown_ = true;
}

void CliReporter::CutPointFound(const media::CutPoint& point) {
  const char* kind = point.kind == media::CutPointKind::kScene   ? "scene"
                     : point.kind == media::CutPointKind::kBlack ? "black"
                                                                 : "silence";
  if (json_) {
    std::string line = Head("cut_point") + JsonNameFields("file", file_) +
                       FormatText(",\"time\":%.6f,\"kind\":\"%s\"", point.seconds, kind);
    if (point.kind != media::CutPointKind::kScene) {
      line += FormatText(",\"stretch_start\":%.6f,\"stretch_end\":%.6f", point.stretchStart,
                         point.stretchEnd);
    }
    Emit(line + "}\n");
    return;
  }
  // The bar is on stderr and the point goes to stdout; on a terminal both share a line, so the bar
  // has to go first.
  ClearBar();
  // Fields are separated by tabs, the stretch only for black and silence: "12.500", "black",
  // "12.000-13.000".
  std::string line = FormatText("%.3f\t%s", point.seconds, kind);
  if (point.kind != media::CutPointKind::kScene) {
    line += FormatText("\t%.3f-%.3f", point.stretchStart, point.stretchEnd);
  }
  Emit(line + "\n");
}

void CliReporter::ProcessEvents() {
  if (hook_) hook_();
}

void CliReporter::EndProcess(int) {
  // A tool's fatal outcome: on the command line that is a failure like any other.
  ClearBar();
  // _Exit skips the flushing and the destructors of a normal exit, so buffered output would be
  // lost without this. The status is 1 whatever code was passed in.
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace quillet::cli
