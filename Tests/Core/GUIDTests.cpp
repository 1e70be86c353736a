/*
 * Checks the text form of GUID and its generator. GUIDToString writes each of the four 32-bit
 * words as eight hex digits, lowest nibble first. StringToGUID reverses this and accepts either
 * case. Any other length or a non-hex character gives an invalid GUID.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Utilities/GUID.h"

namespace {

TEST(GUIDToString, LeastSignificantNibbleFirstWithinEachWord) {
  EXPECT_EQ(GUIDToString(GUID(0x0, 0x1, 0x10, 0xFFFFFFFF)), "00000000" "10000000" "01000000" "ffffffff");
  // 0xA becomes a0000000: the lowest nibble leads and zeros pad the rest.
  EXPECT_EQ(GUIDToString(GUID(0x12345678, 0x9ABCDEF0, 0, 0xA)), "87654321" "0fedcba9" "00000000" "a0000000");
}

TEST(StringToGUID, RoundTripsAndRefusesMalformedText) {
  const GUID guid(0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0xDEADBEEF);
  const std::string text = GUIDToString(guid);
  EXPECT_EQ(StringToGUID(text), guid);
  EXPECT_EQ(StringToGUID("87654321" "0FEDCBA9" "C3D2E1F0" "FEEBDAED"), guid);  // upper case too

  const char* malformed[] = {
      "",
      "8765432",
      "87654321" "0fedcba9" "c3d2e1f0" "feebdae",    // 31 digits
      "87654321" "0fedcba9" "c3d2e1f0" "feebdaedx",  // 33 characters
      "g7654321" "0fedcba9" "c3d2e1f0" "feebdaed",   // not a digit
  };
  for (const char* bad : malformed) {
    EXPECT_FALSE(StringToGUID(bad).IsValid()) << bad;
  }
}

TEST(GenerateGUID, RandomVersion4AndDistinct) {
  std::set<GUID> seen;
  for (int i = 0; i < 64; ++i) {
    GUID guid;
    GenerateGUID(guid);
    EXPECT_TRUE(guid.IsValid());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(guid.data);
    // These bits mark a random UUID in the standard layout: version 4 in the high nibble of byte
    // 6, and variant bits 10 at the top of byte 8.
    EXPECT_EQ(bytes[6] & 0xF0, 0x40);
    EXPECT_EQ(bytes[8] & 0xC0, 0x80);
    EXPECT_EQ(StringToGUID(GUIDToString(guid)), guid);
    seen.insert(guid);
  }
  // A set keeps no duplicates, so 64 entries means no two generated GUIDs matched.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
