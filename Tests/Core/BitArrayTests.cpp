#include "Runtime/Utilities/BitArray.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

BitArray AllOnes(size_t bits) {
  BitArray a(bits);
  for (size_t i = 0; i < bits; ++i) a.Set(i);
  return a;
}

std::string Bits(const BitArray& a) {
  std::string s;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] ? '1' : '0';
  return s;
}

// No bit at or above the bit count may be set in the last word.
void ExpectTailClear(const BitArray& a) {
  if (a.GetWordCount() == 0) return;
  const size_t used = a.size() & 31;
  if (used != 0) {
    EXPECT_EQ(a.GetWords()[a.GetWordCount() - 1] >> used, 0u) << "bits past the count";
  }
}

struct ResizeCase {
  size_t from;
  bool fromOnes;
  size_t to;
  bool value;
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
  *os << c.from << (c.fromOnes ? " ones" : " zeros") << " to " << c.to << " filling " << c.value;
}

class BitArrayResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(BitArrayResize, KeepsCommonBitsAndFillsTheRest) {
  const ResizeCase& c = GetParam();
  BitArray a = c.fromOnes ? AllOnes(c.from) : BitArray(c.from);
  a.Resize(c.to, c.value);
  ASSERT_EQ(a.size(), c.to);
  EXPECT_EQ(a.GetWordCount(), (c.to + 31) / 32);
  std::string expected;
  // Bits both sizes share keep their old value; added bits take the fill value.
  for (size_t i = 0; i < c.to; ++i) expected += (i < c.from ? c.fromOnes : c.value) ? '1' : '0';
  EXPECT_EQ(Bits(a), expected);
  ExpectTailClear(a);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BitArrayResize,
    ::testing::Values(ResizeCase{33, true, 40, false},  // grows inside the second word
                      ResizeCase{10, false, 64, true},  // old tail and the new word set
                      ResizeCase{64, true, 33, false},  // shrinking clears the cut-off tail
                      ResizeCase{31, true, 32, false},  // grows inside the only word
                      ResizeCase{0, false, 70, true},   // from empty
                      ResizeCase{40, true, 40, false}));  // same size changes nothing

TEST(BitArray, KeepsLowBitsWhenGrowingWithOnes) {
  BitArray a(10);
  a.Set(3);
  a.Resize(64, true);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(a[i], i == 3) << i;
  for (size_t i = 10; i < 64; ++i) EXPECT_TRUE(a[i]) << i;
}

TEST(BitArray, ResizeToZeroFreesAndRegrowsCleared) {
  BitArray a = AllOnes(20);
  a.Resize(0, true);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.GetWordCount(), 0u);
  EXPECT_EQ(a.GetWords(), nullptr);
  a.Resize(5, false);
  EXPECT_EQ(Bits(a), "00000");
}

TEST(BitArray, InitClearsAndZeroAllocatesNothing) {
  BitArray a = AllOnes(40);
  a.Init(40);
  EXPECT_EQ(Bits(a), std::string(40, '0'));
  a.Init(0);
  EXPECT_EQ(a.GetWords(), nullptr);
}

TEST(BitArray, SetResetAndReferenceAssign) {
  BitArray a(70);
  a.Set(69);
  a.Set(0, true);
  a[32] = true;
  a.Set(1);
  a.Reset(1);
  a[0] = false;
  EXPECT_EQ(a.GetWords()[0], 0u);
  EXPECT_EQ(a.GetWords()[1], 1u);
  EXPECT_EQ(a.GetWords()[2], 1u << 5);
  BitArray copy = a;
  copy.Reset(69);
  EXPECT_TRUE(a[69]);
  EXPECT_FALSE(copy[69]);
}

}  // namespace
