/*
 * Checks the string compressor's per-byte code and its encode/decode pair on a BitStream. The 256
 * code lengths must form a complete prefix code, and strings of any bytes must round-trip and
 * leave the data after them readable. A decode limit shortens the result but still consumes every
 * encoded bit. A bit count larger than the data, or one ending inside a code, must fail without
 * touching the output string or the read position.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/StringCompressor.h"

namespace {

using net::BitStream;
using net::StringCompressor;

TEST(StringCompressor, TheCodeIsCompleteAndPrefixFree) {
  // Kraft's sum of a complete prefix code is exactly 1.
  double kraft = 0;
  for (int v = 0; v < 256; ++v) {
    const uint32_t length = StringCompressor::CodeLength(static_cast<uint8_t>(v));
    ASSERT_GE(length, 1u);
    ASSERT_LE(length, 32u);
    // Each term is 2^-length; the 1..32 bounds checked above keep the 64-bit shift defined.
    kraft += 1.0 / static_cast<double>(1ull << length);
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  EXPECT_LT(StringCompressor::CodeLength('e'), StringCompressor::CodeLength(0x01));
}

TEST(StringCompressor, RoundTrips) {
  std::string every;
  for (int v = 0; v < 256; ++v) every.push_back(static_cast<char>(v));
  std::string long5000;
  for (int i = 0; i < 5000; ++i) long5000.push_back("Hello, network view 42! "[i % 24]);
  for (const std::string& text : {std::string(), every, long5000, std::string("__RPCRequestViewIDBatch")}) {
    BitStream s;
    StringCompressor::EncodeString(text, 1 << 20, s);
    s.Write(static_cast<uint8_t>(0x5A));  // what follows must stay readable
    std::string back = "junk";
    ASSERT_TRUE(StringCompressor::DecodeString(back, 1 << 20, s));
    EXPECT_EQ(back, text);
    uint8_t tail = 0;
    ASSERT_TRUE(s.Read(tail));
    EXPECT_EQ(tail, 0x5A);
  }
  BitStream empty;
  StringCompressor::EncodeString("", 10, empty);
  // An empty string writes only its 32-bit count and no code bits.
  EXPECT_EQ(empty.GetNumberOfBitsUsed(), 32u);  // the bit count alone
}

TEST(StringCompressor, KeepsAtMostMaxCharsButConsumesTheWholeString) {
  BitStream s;
  StringCompressor::EncodeString("abcdefgh", 100, s);
  s.Write1();
  std::string back;
  // Encoded with a limit of 100 but read with 3: the decoder keeps three characters yet skips the
  // other five codes, so the marker bit written after them is the next bit read.
  ASSERT_TRUE(StringCompressor::DecodeString(back, 3, s));
  EXPECT_EQ(back, "abc");
  bool marker = false;
  ASSERT_TRUE(s.ReadBit(marker));
  EXPECT_TRUE(marker);
}

TEST(StringCompressor, HostileBitCountsFailWithoutReadingPastTheStream) {
  BitStream s;
  s.Write(static_cast<uint32_t>(1000));  // claims 1000 code bits
  s.WriteUnsigned(0x3FF, 10);            // holds ten
  std::string text = "kept";
  EXPECT_FALSE(StringCompressor::DecodeString(text, 4096, s));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(s.GetReadOffset(), 0u);

  // A bit count that ends inside a code.
  BitStream cut;
  const uint32_t length = StringCompressor::CodeLength(0x01);
  ASSERT_GT(length, 2u);
  cut.Write(length - 1);
  const uint32_t code = StringCompressor::CodeBits(0x01);
  // b runs from length-1 down to 1, writing the code high bit first and leaving out bit 0, so the
  // stream ends one bit short of a whole code.
  for (uint32_t b = length; b-- > 1;) cut.WriteBit((code >> b) & 1);  // all but the code's last bit
  EXPECT_FALSE(StringCompressor::DecodeString(text, 4096, cut));
  EXPECT_EQ(text, "kept");
}

}  // namespace
