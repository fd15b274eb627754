// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The owners of libav objects, from the media library the tools stand on.
#include <string>

#include "media/av_owners.h"
#include "protocol/tool_session.h"

namespace quillet::tools {

using media::AvError;
using media::BsfFreer;
using media::BsfPtr;
using media::CodecFreer;
using media::CodecPtr;
using media::FrameFreer;
using media::FramePtr;
using media::InputCloser;
using media::InputPtr;
using media::NewPacket;
using media::PacketFreer;
using media::PacketPtr;

// A failed write's text; a full disk is noted for the result (a run again may pass).
inline std::string WriteError(int code) {
  ToolSession::NoteWriteFailure(AVUNERROR(code));
  return AvError(code);
}

}  // namespace quillet::tools
