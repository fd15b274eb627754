// SPDX-License-Identifier: GPL-3.0-or-later
// What the codec's own marks in a flagged key frame say about starting a copy there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "av_owners.h"
#include "cut_point.h"

namespace quillet {
namespace {

using tools::StartMark;

// An access unit in start-code form from its NAL units.
std::vector<std::uint8_t> AccessUnit(const std::vector<std::vector<std::uint8_t>>& units) {
  std::vector<std::uint8_t> bytes;
  for (const auto& unit : units) {
    // The four-byte prefix goes before each unit, the first included, so {sps, idr} becomes 00 00
    // 00 01 67 64 00 0c 00 00 00 01 65 88 84.
    bytes.insert(bytes.end(), {0, 0, 0, 1});
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  return bytes;
}

// Asks ReadStartMark about one packet. The parameters carry nothing but the codec id, with no
// extradata, so the answer can rest only on the codec and the bytes passed in.
StartMark MarkOf(AVCodecID codec, std::vector<std::uint8_t> bytes) {
  AVCodecParameters* par = avcodec_parameters_alloc();
  par->codec_id = codec;
  tools::PacketPtr packet = tools::NewPacket();
  packet->data = bytes.data();
  packet->size = static_cast<int>(bytes.size());
  const StartMark mark = tools::ReadStartMark(par, packet.get());
  // The packet merely borrowed the vector's memory, so the pointer is dropped before either of
  // them is destroyed.
  packet->data = nullptr;
  avcodec_parameters_free(&par);
  return mark;
}

TEST(CutPoint, TheCodecsMarksDecideWhereTheyCan) {
  // H.264 slices: first_mb_in_slice 0, then the slice type (7: I, 5: P).
  const std::vector<std::uint8_t> iSlice = {0x41, 0x88, 0x84};
  // Both fields are Exp-Golomb codes. 0x98 is 1 0011000: the leading 1 gives macroblock 0, then
  // 00110 gives 6 - 1 = 5. In 0x88 the code 0001000 gives 8 - 1 = 7.
  const std::vector<std::uint8_t> pSlice = {0x41, 0x98, 0x84};
  const std::vector<std::uint8_t> idr = {0x65, 0x88, 0x84};
  // SEI recovery points of 0 and of 5 frames.
  const std::vector<std::uint8_t> recoveryNow = {0x06, 0x06, 0x01, 0x80, 0x80};
  // The fourth byte holds the frame count in the same coding: 0x30 starts with 00110, which is 5,
  // while 0x80 above starts with 1, which is 0.
  const std::vector<std::uint8_t> recoveryLater = {0x06, 0x06, 0x01, 0x30, 0x80};
  const std::vector<std::uint8_t> sps = {0x67, 0x64, 0x00, 0x0c};
  struct Case {
    const char* name;
    AVCodecID codec;
    std::vector<std::vector<std::uint8_t>> units;
    StartMark mark;
  } cases[] = {
      {"H.264 IDR", AV_CODEC_ID_H264, {sps, idr}, StartMark::kStarts},
      {"H.264 P picture flagged", AV_CODEC_ID_H264, {pSlice}, StartMark::kDoesNotStart},
      {"H.264 I picture, recovery point now", AV_CODEC_ID_H264, {recoveryNow, iSlice},
       StartMark::kDecodeToTell},
      {"H.264 I picture, recovery point 5 frames on", AV_CODEC_ID_H264, {recoveryLater, iSlice},
       StartMark::kDoesNotStart},
      {"H.264 I picture without a recovery point", AV_CODEC_ID_H264, {sps, iSlice},
       StartMark::kDecodeToTell},
      {"HEVC IDR", AV_CODEC_ID_HEVC, {{0x40, 0x01}, {0x26, 0x01, 0xaf}}, StartMark::kStarts},
      {"HEVC CRA", AV_CODEC_ID_HEVC, {{0x2a, 0x01, 0xaf}}, StartMark::kStarts},
      {"HEVC trailing picture flagged", AV_CODEC_ID_HEVC, {{0x02, 0x01, 0xd0}},
       StartMark::kDecodeToTell},
      {"MPEG-2 flagged picture", AV_CODEC_ID_MPEG2VIDEO, {{0xb3, 0x0a}}, StartMark::kStarts},
  };
  // The case name is streamed because all rows share this one expectation, and a failure would not
  // otherwise tell which row broke.
  for (const Case& c : cases) {
    EXPECT_EQ(MarkOf(c.codec, AccessUnit(c.units)), c.mark) << c.name;
  }
}

}  // namespace
}  // namespace quillet
