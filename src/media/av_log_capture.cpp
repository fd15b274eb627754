// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/av_log_capture.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace quillet::media {
namespace {

// Hands each libav message to the innermost capture alive on the calling thread, or to the
// library's default output when there is none. Captures nest through current, which a constructor
// takes over and a destructor gives back.
thread_local AvLogCapture* current = nullptr;

void Callback(void* owner, int level, const char* format, va_list args) {
  if (current == nullptr) {
    av_log_default_callback(owner, level, format, args);
    return;
  }
  if (level > AV_LOG_INFO) return;  // what ffmpeg -loglevel info would show
  char line[1024];
  int prefix = 1;
  va_list copy;
  va_copy(copy, args);
  av_log_format_line2(owner, level, format, copy, line, sizeof line, &prefix);
  va_end(copy);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  current->Keep(level, std::move(text));
}

}  // namespace

void InstallAvLogCapture() {
  static std::once_flag installed;
  std::call_once(installed, [] { av_log_set_callback(Callback); });
}

AvLogCapture::AvLogCapture() : outer_(current) { current = this; }

// Captures on a thread must end in the reverse order of their creation, or current would point at
// a dead one.
AvLogCapture::~AvLogCapture() { current = outer_; }

bool AvLogCapture::Any(int level) const {
  for (const AvLogLine& line : lines_) {
    // libav's levels fall as severity rises: an error (16) also counts for AV_LOG_WARNING (24).
    if (line.level <= level) return true;
  }
  return false;
}

}  // namespace quillet::media
