// SPDX-License-Identifier: GPL-3.0-or-later
#include "nal_units.h"

#include <algorithm>

#include "av_owners.h"

namespace quillet::tools {

// The NAL units of an access unit, length-prefixed (MP4, Matroska) or with start codes.
std::vector<Bytes> NalUnits(const AVCodecParameters* par, const AVPacket* packet) {
  // The views point into the packet's own data, so they last only as long as that buffer does.
  std::vector<Bytes> units;
  const std::uint8_t* d = packet->data;
  const int size = packet->size;
  int lengthSize = 0;
  // A configuration record starts with version byte 1, start-code headers with a zero byte. The
  // low two bits hold the length prefix's size less one: 0xff gives 4.
  if (par->extradata_size > 4 && par->extradata[0] == 1) {
    if (par->codec_id == AV_CODEC_ID_H264) lengthSize = (par->extradata[4] & 3) + 1;
    if (par->codec_id == AV_CODEC_ID_HEVC && par->extradata_size > 21)
      lengthSize = (par->extradata[21] & 3) + 1;
  }
  if (lengthSize > 0) {
    for (int i = 0; i + lengthSize <= size;) {
      std::uint32_t n = 0;
      for (int k = 0; k < lengthSize; ++k) n = (n << 8) | d[i + k];
      i += lengthSize;
      // A zero length, or one that runs past the packet, ends the split; the units found before it
      // are kept.
      if (n == 0 || n > static_cast<std::uint32_t>(size - i)) break;
      units.emplace_back(d + i, n);
      i += static_cast<int>(n);
    }
    return units;
  }
  int start = -1;
  for (int i = 0; i + 2 < size; ++i) {
    if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
      if (start >= 0) {
        // A four-byte start code matches on its last three bytes, which leaves its first zero at
        // the end of the unit before. Trimming zeros costs that unit nothing, as no NAL unit ends
        // on one.
        int end = i;
        while (end > start && d[end - 1] == 0) --end;
        units.emplace_back(d + start, end - start);
      }
      start = i + 3;
      i += 2;
    }
  }
  if (start >= 0 && start < size) units.emplace_back(d + start, size - start);
  return units;
}

// A unit's payload without its emulation prevention bytes, from `from` on, at most `limit`.
std::vector<std::uint8_t> Payload(Bytes unit, std::size_t from, std::size_t limit) {
  std::vector<std::uint8_t> out;
  int zeros = 0;
  for (std::size_t i = from; i < unit.size() && out.size() < limit; ++i) {
    // 00 00 03 01 comes out as 00 00 01. Zeros that lie before `from` are not counted.
    if (zeros >= 2 && unit[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = unit[i] == 0 ? zeros + 1 : 0;
    out.push_back(unit[i]);
  }
  return out;
}

std::vector<std::uint8_t> WithStartCode(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> out = {0, 0, 0, 1};
  int zeros = 0;
  for (std::uint8_t b : payload) {
    // Payload 00 00 01 would read as a start code, so it goes out as 00 00 03 01.
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  // A unit may not end on a zero byte: it would run into the next start code.
  if (!payload.empty() && payload.back() == 0) out.push_back(3);
  return out;
}

std::optional<unsigned> BitReader::Bit() {
  // A read past the end fails without moving the position.
  if (at_ >= bytes_.size() * 8) return std::nullopt;
  const unsigned bit = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1;
  ++at_;
  return bit;
}

std::optional<std::uint32_t> BitReader::Bits(int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const auto bit = Bit();
    if (!bit) return std::nullopt;
    value = (value << 1) | *bit;
  }
  return value;
}

std::optional<std::uint32_t> BitReader::Ue() {
  int zeros = 0;
  for (;;) {
    const auto bit = Bit();
    if (!bit) return std::nullopt;
    if (*bit) break;
    // At most 31 leading zeros keep the shift and the sum below within 32 bits.
    if (++zeros > 31) return std::nullopt;
  }
  const auto value = Bits(zeros);
  if (!value) return std::nullopt;
  // For 00101, two zeros and then the value 1 give 3 + 1 = 4.
  return (1u << zeros) - 1 + *value;
}

std::optional<std::int32_t> BitReader::Se() {
  const auto code = Ue();
  if (!code) return std::nullopt;
  const auto magnitude = static_cast<std::int32_t>((*code + 1) / 2);
  // Odd codes are positive, even ones zero or negative: 3 gives 2, 4 gives -2.
  return *code % 2 ? magnitude : -magnitude;
}

void BitWriter::Bits(std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    // Each new byte starts as zero, so only the ones have to be set.
    if (at_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (at_ % 8));
    ++at_;
  }
}

void BitWriter::Ue(std::uint32_t value) {
  // For 4 the code is 5 and the length 2: two zeros, then 101, which BitReader::Ue turns back into
  // 4.
  const std::uint64_t code = static_cast<std::uint64_t>(value) + 1;
  int length = 0;
  while ((code >> length) > 1) ++length;
  Bits(0, length);
  Bits(static_cast<std::uint32_t>(code), length + 1);
}

void BitWriter::Se(std::int32_t value) {
  Ue(value > 0 ? static_cast<std::uint32_t>(2 * value - 1)
               : static_cast<std::uint32_t>(-2 * value));
}

void BitWriter::AlignWithOnes() {
  while (at_ % 8 != 0) Bits(1, 1);
}

void BitWriter::Finish() {
  // The stop bit is written even on a byte boundary, where it adds a whole byte, 0x80.
  Bits(1, 1);
  while (at_ % 8 != 0) Bits(0, 1);
}

namespace copycut {
namespace {

bool IsAnnexB(const std::uint8_t* data, int size) {
  return size >= 4 && data[0] == 0 && data[1] == 0 &&
         (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}

// Whether an Annex B access unit carries a sequence parameter set.
bool HasParameterSet(const std::uint8_t* data, int size, AVCodecID codec) {
  for (int i = 0; i + 3 < size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      // The two codecs keep the type in different bits: 0x42 is 33 in HEVC, 0x67 is 7 in H.264.
      const int type = codec == AV_CODEC_ID_HEVC ? (data[i + 3] >> 1) & 0x3f : data[i + 3] & 0x1f;
      if ((codec == AV_CODEC_ID_HEVC && type == 33) || (codec == AV_CODEC_ID_H264 && type == 7))
        return true;
    }
  }
  return false;
}

}  // namespace

// Puts the stream's headers in front of the first copied picture, so a decoder that was told
// other headers by the encoded head finds the source's again.
void PrependHeaders(AVPacket* pkt, const AVCodecParameters* par) {
  if (par->extradata_size <= 0) return;
  const std::uint8_t* extra = par->extradata;
  const int extraSize = par->extradata_size;
  if (par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_HEVC) {
    // Headers without start codes cannot stand in a start-code stream, and a picture that brings
    // its own parameter set needs no second one.
    if (!IsAnnexB(extra, extraSize) || HasParameterSet(pkt->data, pkt->size, par->codec_id)) return;
  } else if (pkt->size >= extraSize &&
             std::equal(extra, extra + std::min(extraSize, 4), pkt->data)) {
    // For other codecs, a packet that opens with the same first bytes, up to four, is taken to
    // carry the headers already.
    return;
  } else if (!IsAnnexB(extra, extraSize)) {
    return;
  }
  PacketPtr joined = NewPacket();
  if (av_new_packet(joined.get(), extraSize + pkt->size) < 0) return;
  std::copy(extra, extra + extraSize, joined->data);
  std::copy(pkt->data, pkt->data + pkt->size, joined->data + extraSize);
  // Timestamps, flags and side data must be copied before the unref below wipes them.
  av_packet_copy_props(joined.get(), pkt);
  av_packet_unref(pkt);
  av_packet_move_ref(pkt, joined.get());
}

}  // namespace copycut
}  // namespace quillet::tools
