/*
 * Checks the bit-level layout that BitStream and SystemAddress put on the wire against bytes
 * spelled out by hand, then reads each value back from the same stream. Writes advance a write
 * position, and reads consume from a separate read offset that starts at zero, so each test writes
 * first and then reads in the same order. The Bytes helper returns the used bytes, including a
 * last partial byte whose unused bits show as zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/SystemAddress.h"

namespace {

using net::BitStream;

// Copies GetNumberOfBytesUsed bytes, so a 14-bit stream yields two bytes, and comparing vectors
// prints the whole buffer when a check fails.
std::vector<uint8_t> Bytes(const BitStream& s) { return {s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()}; }

// Raw writes are right aligned: low byte first, each byte most significant
// bit first, the last partial byte's low bits only.
TEST(BitStream, RawWritesOfPartialValuesSpelledOut) {
  struct Case {
    uint32_t value, bits;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0x2A5B, 14, {0x5B, 0xA8}},                   // bits 7..0, then 13..8
      {0xB, 4, {0xB0}},                             // bits 3..0
      {0x1ABCDEF1, 29, {0xF1, 0xDE, 0xBC, 0xD0}},   // 7..0, 15..8, 23..16, 28..24
  };
  for (const Case& c : cases) {
    BitStream s;
    // Worked case: 0x2A5B over 14 bits writes its low byte 0x5B whole. The remaining six bits,
    // 101010, then sit at the top of the next byte as 10101000, which is 0xA8.
    s.WriteUnsigned(c.value, c.bits);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits);
    EXPECT_EQ(Bytes(s), c.bytes) << c.bits;
    uint32_t back = 0;
    EXPECT_TRUE(s.ReadUnsigned(back, c.bits));
    EXPECT_EQ(back, c.value);
  }
}

TEST(BitStream, TypedValuesAreBigEndian) {
  BitStream s;
  s.Write(static_cast<uint16_t>(0x1234));
  s.Write(static_cast<uint32_t>(0x89ABCDEF));
  s.Write(static_cast<uint64_t>(0x0102030405060708ull));
  s.Write(1.0f);
  // Unlike WriteUnsigned, typed writes put the most significant byte first, and 1.0f is the IEEE
  // 754 pattern 0x3F800000.
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0x80,
                                            0, 0}));
  uint16_t a;
  uint32_t b;
  uint64_t c;
  float f;
  ASSERT_TRUE(s.Read(a) && s.Read(b) && s.Read(c) && s.Read(f));
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0x89ABCDEFu);
  EXPECT_EQ(c, 0x0102030405060708ull);
  EXPECT_EQ(f, 1.0f);
}

TEST(BitStream, AddressIsTheComplementedIPv4ThenThePort) {
  net::SystemAddress address;
  ASSERT_TRUE(address.FromString("127.0.0.1:10737"));
  BitStream s;
  s.Write(address);
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x29, 0xF1}));
  net::SystemAddress back;
  ASSERT_TRUE(s.Read(back));
  EXPECT_EQ(back, address);
  EXPECT_EQ(back.ToString(), "127.0.0.1:10737");
  EXPECT_EQ(back.ToString(false), "127.0.0.1");
}

TEST(BitStream, ValueAtABitOffsetReadsBack) {
  BitStream s;
  s.Write1();
  s.Write0();
  s.Write1();
  s.Write(static_cast<uint16_t>(0xABCD));
  // The bits 1, 0, 1 sit ahead of 0xABCD, so the value straddles bytes. 101 plus its first five
  // bits 10101 make 0xB5, the next eight bits 01111001 make 0x79, and its last three bits 101 fill
  // the top of 0xA0.
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0xB5, 0x79, 0xA0}));
  bool b0, b1, b2;
  uint16_t v;
  ASSERT_TRUE(s.ReadBit(b0) && s.ReadBit(b1) && s.ReadBit(b2) && s.Read(v));
  EXPECT_TRUE(b0 && !b1 && b2);
  EXPECT_EQ(v, 0xABCD);
}

TEST(BitStream, ReadPastTheEndFailsAndLeavesTheVariable) {
  BitStream s;
  s.WriteUnsigned(5, 20);
  uint32_t wide = 77;
  // Only 20 bits exist, so the 32-bit read fails. The read offset staying at 0 shows that a failed
  // read consumes nothing, which is why the narrower read below still succeeds.
  EXPECT_FALSE(s.Read(wide));
  EXPECT_EQ(wide, 77u);
  EXPECT_EQ(s.GetReadOffset(), 0u);
  uint64_t big = 9;
  EXPECT_FALSE(s.Read(big));
  EXPECT_EQ(big, 9u);
  net::SystemAddress address(1, 2);
  EXPECT_FALSE(s.Read(address));
  EXPECT_EQ(address, net::SystemAddress(1, 2));
  uint32_t narrow = 0;
  EXPECT_TRUE(s.ReadUnsigned(narrow, 20));
  EXPECT_EQ(narrow, 5u);
  bool bit = true;
  // After the 20-bit read the stream is used up, so even a single bit fails and the caller's value
  // is kept.
  EXPECT_FALSE(s.ReadBit(bit));
  EXPECT_TRUE(bit);
}

TEST(BitStream, CopiesUnreadBitsFromAnotherStream) {
  BitStream source;
  source.WriteUnsigned(0x5, 3);
  source.WriteUnsigned(0x1FFF, 13);
  source.WriteUnsigned(0x2, 2);
  uint32_t skip;
  ASSERT_TRUE(source.ReadUnsigned(skip, 3));
  BitStream copy;
  copy.Write1();
  // The source holds 18 bits with 3 read, leaving 15. Copying them after one leading bit places
  // the 13-bit field at offset 1 of the copy and the 2-bit field at offset 14.
  ASSERT_TRUE(copy.WriteFrom(source, 15));
  EXPECT_FALSE(copy.WriteFrom(source, 16));  // only 15 unread bits remain
  // The read offset is still 3 after a successful copy, so WriteFrom reads the source without
  // consuming it.
  EXPECT_EQ(source.GetReadOffset(), 3u);
  bool lead;
  uint32_t a, b;
  ASSERT_TRUE(copy.ReadBit(lead) && copy.ReadUnsigned(a, 13) && copy.ReadUnsigned(b, 2));
  EXPECT_EQ(a, 0x1FFFu);
  EXPECT_EQ(b, 0x2u);
}

TEST(SystemAddress, TextFormsAndGuids) {
  net::SystemAddress a;
  EXPECT_TRUE(a.FromString("10.1.2.3", 99));
  EXPECT_EQ(a.port, 99);
  EXPECT_EQ(a.binaryAddress, 0x0A010203u);
  // Each text breaks one rule: too few or too many parts, an octet above 255, a port that is
  // missing or above 65535, or letters in place of digits.
  for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.4:", "1.2.3.4:70000", "1.2.3.4.5", "a.b.c.d"})
    EXPECT_FALSE(net::SystemAddress().FromString(bad)) << bad;
  EXPECT_FALSE(net::UNASSIGNED_SYSTEM_ADDRESS.IsAssigned());
  net::PeerGUID guid(18446744073709551614ull);
  EXPECT_EQ(guid.ToString(), "18446744073709551614");
  net::PeerGUID back;
  EXPECT_TRUE(back.FromString(guid.ToString()));
  EXPECT_EQ(back, guid);
  // 18446744073709551616 is 2^64, one past the largest uint64, so the parse must refuse it rather
  // than wrap around.
  EXPECT_FALSE(back.FromString("18446744073709551616"));
}

}  // namespace
