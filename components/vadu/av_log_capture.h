// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool owns the library's messages: its readings judge them, the rest go to its log.
#include "media/av_log_capture.h"

namespace quillet::tools {

using media::AvLogLine;

class AvLogCapture : public media::AvLogCapture {
 public:
  AvLogCapture() { media::InstallAvLogCapture(); }
};

}  // namespace quillet::tools
