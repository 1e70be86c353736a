/*
 * Checks the text helpers: case mapping that touches only ASCII letters, case-insensitive
 * comparison, prefix tests, concatenation, splitting, integer parsing and printf-style formatting
 * with its length cap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/Word.h"

namespace {

TEST(WordCase, OnlyAsciiLettersChange) {
  // Only A to Z and a to z are mapped. Punctuation next to the letter ranges and bytes at or above
  // 0x80 pass through unchanged.
  EXPECT_EQ(ToLower(std::string("AbC-Z@[\xC3\x89")), "abc-z@[\xC3\x89");
  EXPECT_EQ(ToUpper(std::string("abz`{~\xE9")), "ABZ`{~\xE9");
  std::string s = "mixed Case 1";
  ToUpperInPlace(s);
  EXPECT_EQ(s, "MIXED CASE 1");
  EXPECT_EQ(ToLower('Q'), 'q');
  EXPECT_EQ(ToUpper('\xE9'), '\xE9');
}

TEST(StrICmp, ComparesLoweredBytes) {
  EXPECT_EQ(StrICmp("ABC", "abc"), 0);
  EXPECT_EQ(StrICmp("", ""), 0);
  EXPECT_EQ(StrICmp("abd", "ABC"), 1);
  // The result is the difference of the first unequal lowered bytes. Here the terminator of "AB"
  // meets 'c', giving 0 - 'c'. Above, 'd' - 'c' gives 1.
  EXPECT_EQ(StrICmp("AB", "abc"), -'c');
  EXPECT_LT(StrICmp("a", "B"), 0);
}

TEST(BeginsWithAndConcat, Basics) {
  EXPECT_TRUE(BeginsWith("library/foo", "library/"));
  EXPECT_TRUE(BeginsWith("abc", ""));
  EXPECT_FALSE(BeginsWith("ab", "abc"));
  EXPECT_FALSE(BeginsWith("xbc", "a"));
  EXPECT_EQ(ConcatCStrings("Korvo", "Engine"), "KorvoEngine");
}

TEST(SplitString, LeavesOutEmptyPieces) {
  const std::string text = ",a,,b,";
  // Leading, doubled and trailing separators yield no empty strings.
  EXPECT_EQ(SplitString(text.c_str(), text.size(), ','), (std::vector<std::string>{"a", "b"}));
  const std::string one = "alone";
  EXPECT_EQ(SplitString(one.c_str(), one.size(), ','), (std::vector<std::string>{"alone"}));
  EXPECT_TRUE(SplitString(",,,", 3, ',').empty());
  // Only the given length is looked at.
  EXPECT_EQ(SplitString("x y z", 3, ' '), (std::vector<std::string>{"x", "y"}));
}

TEST(StringToInt, LeadingDecimalInteger) {
  // Leading spaces and one sign are accepted, and parsing stops at the first non-digit. Text
  // starting with a letter gives 0.
  EXPECT_EQ(StringToInt("  -42abc"), -42);
  EXPECT_EQ(StringToInt("+7"), 7);
  EXPECT_EQ(StringToInt("x12"), 0);
  EXPECT_EQ(StringToInt(std::string("2048")), 2048);
}

TEST(Format, PrintfStyleAndCutAt10239) {
  EXPECT_EQ(Format("%s=%d (%.2f)", "level", 3, 0.5), "level=3 (0.50)");
  const std::string longText(12000, 'x');
  // The 12000 characters plus '!' are cut to the first 10239, so the '!' is lost.
  const std::string cut = Format("%s!", longText.c_str());
  EXPECT_EQ(cut.size(), 10239u);
  EXPECT_EQ(cut, longText.substr(0, 10239));

  EXPECT_EQ(FormatInt(42, "%05d"), "00042");
  // A width of 300 is cut to 254 characters.
  EXPECT_EQ(FormatInt(7, "%0300d").size(), 254u);
}

}  // namespace
