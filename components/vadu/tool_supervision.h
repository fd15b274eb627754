// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The helpers a vadu run starts (ffmpeg, ffprobe) kept on a leash: a cancel request, a signal
// to the tool, a time limit or a replaced source ends them; a CPU share below 100% slows them;
// their error output goes to the log, bounded.
#include <sys/stat.h>

#include <cerrno>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/tool_session.h"

namespace quillet::tools {

inline constexpr std::chrono::milliseconds kProbeTimeLimit{60000};
inline constexpr int kMaxLoggedLines = 200;

// The source as it was found when the tool began: its helpers read it by name, so a name
// replaced meanwhile (by a pipe, say, on whose open() a helper would wait for ever) or removed
// ends them instead. Set once, before the first helper starts.
struct SourceIdentity {
  std::string path;
  struct stat found {};
  // A new file may take the old one's inode number at once, so its kind, size and time of
  // change count as well.
  bool Changed() const {
    struct stat now {};
    return ::stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != found.st_dev ||
           now.st_ino != found.st_ino || now.st_size != found.st_size ||
           now.st_mtim.tv_sec != found.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != found.st_mtim.tv_nsec;
  }
};
// Set once, before the first helper starts.
extern std::optional<SourceIdentity> g_watchedSource;

// Whether the run should stop: the user's cancel request, or a signal to this process.
struct Watch {
  const ToolSession* session = nullptr;
  const std::atomic<bool>* dropped = nullptr;  // work no longer wanted by this tool itself
  bool Cancelled() const {
    return ToolSession::StopRequested() || (session != nullptr && session->CancelRequested()) ||
           (dropped != nullptr && dropped->load());
  }
};

struct ChildOutcome {
  bool started = false;
  bool stopped = false;        // cancelled or out of time
  bool sourceChanged = false;  // stopped because the source's name no longer names it
  int status = -1;
  std::string endText;  // how it ended, in words
  std::string error;
};

using LineFunction = std::function<void(std::string_view)>;

// Runs `argv` to its end. A cancel request (or the time limit) ends it with SIGTERM, then
// SIGKILL after a short grace. A CPU share below 100% stops it for `pausedPercent` of every
// 100 ms with SIGSTOP/SIGCONT, which slows every thread of it alike.
ChildOutcome Supervise(const std::vector<std::string>& argv, const Watch& watch, int pausedPercent,
                       std::optional<std::chrono::milliseconds> timeLimit,
                       const LineFunction& onStdout, const LineFunction& onStderr);

// How libc (and so ffmpeg) words ENOSPC.
std::string_view DiskFullText();

// Forwards a helper's error output to the log, up to a limit (a damaged stream can repeat
// one complaint for every packet), and keeps the last line for the summary.
class ErrorLines {
 public:
  ErrorLines(std::ostream& log, const char* prefix) : log_(log), prefix_(prefix) {}
  void operator()(std::string_view line) {
    // ffmpeg says so when its output cannot be written for a full disk.
    if (line.find(DiskFullText()) != std::string_view::npos) {
      ToolSession::NoteWriteFailure(ENOSPC);
    }
    // ffmpeg ends "Error initializing output stream 0:1 -- " without the reason when the
    // reason was the line before: the two together say it.
    const std::size_t end = line.find_last_not_of(' ');
    if (end != std::string_view::npos && end >= 1 && line.substr(end - 1, 2) == "--" &&
        !last_.empty()) {
      last_ = std::string(line.substr(0, end + 1)) + " " + last_;
    } else {
      last_ = line;
    }
    if (++count_ <= kMaxLoggedLines) log_ << prefix_ << line << '\n';
  }
  void Flush() {
    if (count_ > kMaxLoggedLines)
      log_ << prefix_ << "(" << count_ - kMaxLoggedLines << " more lines not shown)\n";
    log_.flush();
  }
  const std::string& Last() const { return last_; }

 private:
  std::ostream& log_;
  const char* prefix_;
  std::string last_;
  int count_ = 0;
};

// ffprobe's standard output lines, or nothing when it could not run or failed.
std::optional<std::vector<std::string>> RunProbe(const std::vector<std::string>& args,
                                                 const Watch& watch, std::ostream& log);

}  // namespace quillet::tools
