// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The libav differences between FFmpeg versions, from the media library.
#include "media/av_compat.h"

namespace quillet::tools {

using media::CopyStreamSideData;
using media::kProfileUnknown;
using media::StreamSideData;

}  // namespace quillet::tools
