// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few places where libav's interface changed between the FFmpeg of Debian 12 (5.1) and
// FFmpeg 7 and later: a stream's side data moved into its codec parameters, and the profile
// constants were renamed. Chosen by version, so Quillet builds on both.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <span>

namespace quillet::media {

#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
#define QUILLET_SIDE_DATA_IN_CODECPAR 1
#endif

#ifdef AV_PROFILE_UNKNOWN
inline constexpr int kProfileUnknown = AV_PROFILE_UNKNOWN;
#else
inline constexpr int kProfileUnknown = FF_PROFILE_UNKNOWN;
#endif

// The side data a stream carries (its rotation, say).
inline std::span<const AVPacketSideData> StreamSideData(const AVStream* stream) {
#ifdef QUILLET_SIDE_DATA_IN_CODECPAR
  return {stream->codecpar->coded_side_data,
          static_cast<std::size_t>(stream->codecpar->nb_coded_side_data)};
#else
  return {stream->side_data, static_cast<std::size_t>(stream->nb_side_data)};
#endif
}

// Gives `to` every kind of side data of `from` that it does not hold yet.
inline void CopyStreamSideData(const AVStream* from, AVStream* to) {
  for (const AVPacketSideData& side : StreamSideData(from)) {
#ifdef QUILLET_SIDE_DATA_IN_CODECPAR
    AVCodecParameters* par = to->codecpar;
    if (av_packet_side_data_get(par->coded_side_data, par->nb_coded_side_data, side.type)) continue;
    if (AVPacketSideData* made = av_packet_side_data_new(&par->coded_side_data,
                                                         &par->nb_coded_side_data, side.type,
                                                         side.size, 0)) {
      std::memcpy(made->data, side.data, side.size);
    }
#else
    if (std::uint8_t* data = av_stream_new_side_data(to, side.type, side.size)) {
      std::memcpy(data, side.data, side.size);
    }
#endif
  }
}

}  // namespace quillet::media
