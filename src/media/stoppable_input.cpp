// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/stoppable_input.h"

#include "media/av_log_capture.h"
#include "media/media_probe.h"

namespace quillet::media {
namespace {

int Interrupted(void* quit) { return static_cast<const std::atomic<bool>*>(quit)->load() ? 1 : 0; }

}  // namespace

InputPtr OpenStoppableInput(const std::string& path, const std::atomic<bool>& quit,
                            std::string& error) {
  // The library's complaints become the reason, not lines on the program's error output.
  AvLogCapture messages;
  const auto reason = [&](int rc) {
    error = AvError(rc);
    for (const AvLogLine& line : messages.Lines()) {
      if (line.level <= AV_LOG_ERROR) error += "; " + line.text;
    }
    return InputPtr();
  };
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return reason(AVERROR(ENOMEM));
  raw->interrupt_callback.callback = Interrupted;
  raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&quit);
  AVDictionary* options = nullptr;
  // As ffprobe and ffmpeg open a transport stream: every program's streams.
  av_dict_set(&options, "scan_all_pmts", "1", 0);
  // A path is never taken for a protocol.
  const int opened = avformat_open_input(&raw, SafeMediaPath(path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return reason(opened);  // raw is freed
  InputPtr input(raw);
  if (const int found = avformat_find_stream_info(raw, nullptr); found < 0) return reason(found);
  return input;
}

}  // namespace quillet::media
