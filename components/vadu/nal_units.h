// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// H.264 and HEVC access units as NAL units: split from a packet in either form the containers
// use, read bit by bit and written again, and, where an encoded seam meets copied pictures,
// given back the stream's own parameter sets.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillet::tools {

using Bytes = std::basic_string_view<std::uint8_t>;

// The NAL units of an access unit, length-prefixed (MP4, Matroska) or with start codes.
std::vector<Bytes> NalUnits(const AVCodecParameters* par, const AVPacket* packet);

// A unit's payload without its emulation prevention bytes, from `from` on, at most `limit`.
std::vector<std::uint8_t> Payload(Bytes unit, std::size_t from, std::size_t limit);

// A unit again with emulation prevention bytes, after a start code, from its payload.
std::vector<std::uint8_t> WithStartCode(const std::vector<std::uint8_t>& payload);

class BitReader {
 public:
  explicit BitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::optional<unsigned> Bit();
  std::optional<std::uint32_t> Bits(int count);
  // An Exp-Golomb number, unsigned and signed.
  std::optional<std::uint32_t> Ue();
  std::optional<std::int32_t> Se();
  std::size_t Position() const { return at_; }
  std::size_t Size() const { return bytes_.size() * 8; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

class BitWriter {
 public:
  void Bits(std::uint32_t value, int count);
  void Ue(std::uint32_t value);
  void Se(std::int32_t value);
  // Ones up to the next byte (CABAC's alignment).
  void AlignWithOnes();
  // The stop bit and zeros up to the next byte.
  void Finish();
  std::size_t Position() const { return at_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

namespace copycut {

// Puts the stream's headers in front of the first copied picture, so a decoder that was told
// other headers by the encoded head finds the source's again.
void PrependHeaders(AVPacket* pkt, const AVCodecParameters* par);

}  // namespace copycut
}  // namespace quillet::tools
