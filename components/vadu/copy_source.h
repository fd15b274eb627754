// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source of a copy cut, opened and read the way every reading of it must agree on: the
// scan that plans the clip, the decoding of its seams and the copy itself each seek and read
// it here, so they see the same packets in the same order.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "av_owners.h"
#include "packed_pictures.h"

namespace quillet::tools::copycut {

struct Source {
  InputPtr input;
  int video = -1;
  std::vector<int> audio;
  std::vector<int> subtitles;    // kept where the clip's container takes them
  std::vector<int> attachments;  // fonts and covers of Matroska files
  AVRational videoBase{1, 1};
  std::int64_t origin = 0;                   // the file's first timestamp, in the video's time base
  std::unique_ptr<UnpackedReader> unpacked;  // AVI's packed B-frames, read one a packet
};

// The next packet of any stream; AVI's packed pictures come one a packet.
int ReadPacket(Source& source, AVPacket* pkt);

// Opens the file and finds its streams; false, with the reason, when it holds no video to cut.
bool OpenSource(const std::string& path, Source& source, std::string& error);

// Reading goes on from the key frame at or before `ts` (the video's time base), or from the
// file's start, and packed pictures read before the seek are dropped. False when the demuxer
// can go to neither: reading on from where it stands would cut the wrong pictures.
[[nodiscard]] bool SeekTo(Source& source, std::int64_t ts);

inline constexpr char kCannotSeek[] = "cannot go back in the input to read the clip's pictures";

}  // namespace quillet::tools::copycut
