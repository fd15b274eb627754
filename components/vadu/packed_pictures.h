// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MPEG-4 Part 2 in AVI as DivX and Xvid write it with B-frames ("packed bitstream"): a P
// picture and the B picture shown before it share one packet, and an empty picture follows
// to keep the frame count. A cut that moves packets would tear such a pair apart, so the
// video is read unpacked (libavcodec's mpeg4_unpack_bframes): one picture a packet, the B
// picture in the empty one's place. AVI states no showing times, and those the demuxer
// guesses for packed pairs are wrong; they are given again as AVI means them: a B picture
// shows at its own slot, a P or I picture at the slot of the next picture that is no B.
#include <cstdint>
#include <deque>
#include <string>

#include "av_owners.h"

namespace quillet::tools {

class UnpackedReader {
 public:
  // Whether the video stream is MPEG-4 Part 2 in AVI with packed pictures. Reads the first
  // packets of the file: the caller seeks before reading on.
  static bool Needed(AVFormatContext* in, int video);

  bool Open(AVFormatContext* in, int video, std::string& error);
  // The video's parameters as the unpacked packets need them.
  const AVCodecParameters* Parameters() const { return bsf_->par_out; }
  // As av_read_frame: the next packet of any stream, the video's unpacked and timed.
  int Read(AVPacket* pkt);
  // After a seek: nothing read before it is given out.
  void Reset();

 private:
  void Take(PacketPtr picture);

  AVFormatContext* in_ = nullptr;
  int video_ = -1;
  BsfPtr bsf_;
  std::deque<PacketPtr> waiting_;  // a P or I picture and the B pictures after it
  std::deque<PacketPtr> ready_;
  bool ended_ = false;
};

}  // namespace quillet::tools
