/*
 * Checks UTF-8 to UTF-16 conversion against a table of byte strings, each with its expected
 * success flag and output units, then checks the counted-buffer form. The table shows that illegal
 * input fails and leaves no units behind. It also shows that input cut off at the end still
 * succeeds, keeping the units before the cut. The second test shows that a failure reports a count
 * of zero and that a buffer as long as the input is always enough.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/UTF8.h"

namespace {

// One table row: a label printed when a check fails, the input held in a std::string so embedded
// NULs keep their length, the expected result, and the exact units expected afterwards, empty for
// every failing row.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool success;
  std::vector<UTF16> units;
};

TEST(UTF8ToUTF16String, ConversionTable) {
  const Utf8Case cases[] = {
      {"ascii", "Az~", true, {'A', 'z', '~'}},
      {"two bytes", "\xC3\xA9", true, {0x00E9}},
      {"two bytes, highest", "\xDF\xBF", true, {0x07FF}},
      {"three bytes", "\xE2\x82\xAC", true, {0x20AC}},
      {"three bytes after E0", "\xE0\xA0\x80", true, {0x0800}},
      {"three bytes, highest", "\xEF\xBF\xBF", true, {0xFFFF}},
      {"four bytes", "\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
      {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80z", true, {'a', 0x00E9, 0xD83D, 0xDE00, 'z'}},
      {"empty", "", true, {}},
      {"embedded NUL", std::string("a\0b", 3), true, {'a', 0, 'b'}},
      // Illegal sequences fail with nothing produced.
      {"encoded surrogate", "\xED\xA0\x80", false, {}},
      {"overlong two bytes", "\xC0\x80", false, {}},
      {"overlong two bytes C1", "\xC1\xBF", false, {}},
      {"overlong three bytes", "\xE0\x80\x80", false, {}},
      {"overlong four bytes", "\xF0\x80\x80\x80", false, {}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, {}},
      {"lead above F4", "\xF5\x80\x80\x80", false, {}},
      {"five-byte form", "\xF8\x88\x80\x80\x80", false, {}},
      {"stray continuation", "a\x80", false, {}},
      {"bad trailing byte", "x\xC3\x41yz", false, {}},
      // A sequence cut by the end: the units before it, and success.
      {"cut three bytes", "ab\xE2\x82", true, {'a', 'b'}},
      {"cut four bytes", "\xC3\xA9\xF0\x9F\x98", true, {0x00E9}},
      {"cut lead alone", "q\xE2", true, {'q'}},
  };
  for (const Utf8Case& c : cases) {
    // The output starts with three unrelated units, so each row proves the call replaces the
    // vector rather than appending to it, and that a failure empties it.
    std::vector<UTF16> units(3, 0x1234);
    EXPECT_EQ(UTF8ToUTF16String(c.bytes, units), c.success) << c.name;
    EXPECT_EQ(units, c.units) << c.name;
  }
}

TEST(ConvertUTF8toUTF16, FailureReportsZeroUnits) {
  const char bytes[] = "ok\xED\xBF\xBF";
  UTF16 out[8];
  int count = 99;
  // Length 5 stops before the literal's terminating NUL; "ok" converts, yet the failure in the
  // bytes after it must still overwrite the 99 with 0.
  EXPECT_FALSE(ConvertUTF8toUTF16(bytes, 5, out, count));
  EXPECT_EQ(count, 0);

  // A buffer the size of the input always holds the result: four bytes give
  // two units, so the worst case is one unit per byte.
  const char ascii[] = "abcd";
  // The buffer has no spare slot, so four ASCII bytes fill it up to its last element.
  UTF16 exact[4];
  ASSERT_TRUE(ConvertUTF8toUTF16(ascii, 4, exact, count));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(exact[3], 'd');
}

}  // namespace
