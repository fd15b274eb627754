// SPDX-License-Identifier: GPL-3.0-or-later
// NAL units written again after a slice header changed: emulation prevention bytes go in
// wherever a start code could be read, and come out again; numbers written bit by bit read
// back as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nal_units.h"

namespace quillet::tools {
namespace {

using ByteList = std::vector<std::uint8_t>;

TEST(NalUnits, EmulationPreventionGoesInWhereAStartCodeCouldBeReadAndComesOut) {
  struct Case {
    const char* what;
    ByteList payload;
    ByteList escaped;  // after the start code
  };
  const Case cases[] = {
      {"nothing to escape", {0x65, 0x00, 0x04, 0x00}, {0x65, 0x00, 0x04, 0x00, 0x03}},
      {"two zeros before a small byte", {0x65, 0x00, 0x00, 0x01}, {0x65, 0x00, 0x00, 0x03, 0x01}},
      {"three zeros", {0x65, 0x00, 0x00, 0x00, 0x07}, {0x65, 0x00, 0x00, 0x03, 0x00, 0x07}},
      {"a three that is data", {0x65, 0x00, 0x00, 0x03}, {0x65, 0x00, 0x00, 0x03, 0x03}},
      {"two zeros before a large byte", {0x65, 0x00, 0x00, 0x04}, {0x65, 0x00, 0x00, 0x04}},
      {"a run of zeros",
       {0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09},
       {0x41, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x09}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ByteList written = WithStartCode(c.payload);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(ByteList(written.begin(), written.begin() + 4), (ByteList{0, 0, 0, 1}));
    const ByteList unit(written.begin() + 4, written.end());
    EXPECT_EQ(unit, c.escaped);
    // Read back, the payload is what was written (a final added three included).
    ByteList read = Payload(Bytes(unit.data(), unit.size()), 0, unit.size());
    if (c.payload.back() == 0 && !read.empty() && read.back() == 3) read.pop_back();
    EXPECT_EQ(read, c.payload);
  }
}

TEST(NalUnits, NumbersWrittenBitByBitReadBackAsTheyWere) {
  const std::uint32_t unsignedValues[] = {0, 1, 2, 3, 7, 8, 255, 256, 65535, 1u << 20};
  const std::int32_t signedValues[] = {0, 1, -1, 2, -2, 1000, -1000, 1 << 19, -(1 << 19)};
  BitWriter out;
  out.Bits(0x5, 3);
  for (std::uint32_t v : unsignedValues) out.Ue(v);
  for (std::int32_t v : signedValues) out.Se(v);
  out.Bits(0xabcd, 16);
  const std::size_t end = out.Position();
  out.Finish();
  EXPECT_EQ(out.Position() % 8, 0u);

  const ByteList bytes = out.Bytes();
  BitReader in(bytes);
  EXPECT_EQ(in.Bits(3), 0x5u);
  for (std::uint32_t v : unsignedValues) EXPECT_EQ(in.Ue(), v);
  for (std::int32_t v : signedValues) EXPECT_EQ(in.Se(), v);
  EXPECT_EQ(in.Bits(16), 0xabcdu);
  EXPECT_EQ(in.Position(), end);
  EXPECT_EQ(in.Bit(), 1u);  // the stop bit
  while (in.Position() % 8 != 0) EXPECT_EQ(in.Bit(), 0u);
  EXPECT_FALSE(in.Bit().has_value());
}

TEST(NalUnits, OnesAlignTheDataOfAnArithmeticCodedSlice) {
  BitWriter out;
  out.Bits(0, 3);
  out.AlignWithOnes();
  EXPECT_EQ(out.Bytes(), (ByteList{0x1f}));
  out.AlignWithOnes();  // already on a byte: nothing more
  EXPECT_EQ(out.Position(), 8u);
}

}  // namespace
}  // namespace quillet::tools
