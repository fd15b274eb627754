// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clip's container, set up from the source: its streams, tags, side data, subtitles,
// attachments and chapters, and the timing rules of containers that keep no showing times.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

extern "C" {
#include <libavformat/avformat.h>
}

#include "av_owners.h"
#include "copy_cut.h"
#include "copy_source.h"

namespace quillet::tools::copycut {

struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

struct Writer {
  OutputPtr out;
  std::string path;
  int video = -1;
  std::unordered_map<int, int> audioMap;  // source stream -> output stream
  std::unordered_map<int, int> subtitleMap;
  BsfPtr annexB;                                // H.264/HEVC packets in start-code form
  const AVCodecParameters* videoPar = nullptr;  // as the copied packets are
  // AVI keeps no showing times: each picture takes the next slot of the frame rate, and the
  // muxer fills a skipped decoding time with an empty slot, a picture held one frame longer
  // that shifts every picture after it. Its pictures are written one slot after another.
  std::int64_t slot = 0;  // one frame in the video's time base; 0: times are kept
};

// The decoding time of the next picture written after one at `lastDts`, from its own.
std::int64_t NextDts(const Writer& w, std::int64_t dts, std::int64_t lastDts);

// Opens the clip and writes its header. `firstPts`, `lastPts` and `endPts` (video time base)
// bound the clip; `hidesPictures`: pictures at its end are carried for no time.
bool OpenWriter(Source& source, const CopyCutRequest& request, Writer& w, std::int64_t firstPts,
                std::int64_t lastPts, std::int64_t endPts, bool hidesPictures, std::string& error);

bool WriteVideo(Writer& w, AVPacket* pkt, AVRational base, std::string& error);

// Whether the clip's container can carry pictures it never shows at its end: MP4 and MOV,
// whose edit list ends where the shown pictures do.
bool HidesPictures(const CopyCutRequest& request);

}  // namespace quillet::tools::copycut
