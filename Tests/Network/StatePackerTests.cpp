/*
 * Checks NetworkStatePacker in two modes. Built on a stream and a reading flag, it writes or reads
 * every value in full. Built with a vector for the new state, the previous state's bytes and their
 * length, it sends one change bit per field and the value only when it changed, and appends to the
 * new state the value the receiver now holds. Tests count the bits written, then read them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Runtime/Network/NetworkStatePacker.h"

namespace {

using net::BitStream;

// Previous state is kept as the raw bytes of each stored value, four for a float.
std::vector<uint8_t> FloatState(float f) {
  std::vector<uint8_t> state(4);
  std::memcpy(state.data(), &f, 4);
  return state;
}

TEST(NetworkStatePacker, DeltaFloatsBelowTheToleranceCostOneBitAndKeepTheSentValue) {
  const std::vector<uint8_t> previous = FloatState(1.0f);
  BitStream s;
  std::vector<uint8_t> next;
  NetworkStatePacker packer(s, &next, previous.data(), 4, false);
  float value = 1.000005f;
  // 1.000005 differs from the stored 1.0 by 0.000005, under the 0.00001 tolerance, so only a 0 bit
  // goes out and next keeps 1.0 rather than the new value.
  packer.Serialize(value, 0.00001f);
  EXPECT_EQ(s.GetNumberOfBitsUsed(), 1u);
  EXPECT_FALSE(packer.HasChanged());
  EXPECT_EQ(next, previous);  // 1.0 stays stored
}

TEST(NetworkStatePacker, DriftAddsUpAgainstTheLastValueSent) {
  std::vector<uint8_t> state = FloatState(0.0f);
  int sentAt = -1;
  float value = 0;
  // The stored value stays 0 until something is sent, so the gap grows 0.000004, 0.000008,
  // 0.000012 and passes the tolerance on step 3. Compared with the previous step's value instead,
  // the gap would stay 0.000004 and nothing would be sent.
  for (int i = 1; i <= 5 && sentAt < 0; ++i) {
    value += 0.000004f;
    BitStream s;
    std::vector<uint8_t> next;
    NetworkStatePacker packer(s, &next, state.data(), static_cast<int>(state.size()), false);
    packer.Serialize(value, 0.00001f);
    if (packer.HasChanged()) sentAt = i;
    state = next;
  }
  EXPECT_EQ(sentAt, 3);
}

TEST(NetworkStatePacker, CostsOfIntsBoolsVectorsAndNaN) {
  {  // int 7 against no previous state: change bit and 32 bits; 0 costs one bit
    BitStream s;
    std::vector<uint8_t> next;
    // With no previous state, both ints compare against zero. 7 sends a 1 bit plus 32 bits, 0
    // sends a single 0 bit, and the new state holds both in 8 bytes.
    NetworkStatePacker packer(s, &next, nullptr, 0, false);
    int32_t seven = 7, zero = 0;
    packer.Serialize(seven);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 33u);
    packer.Serialize(zero);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 34u);
    EXPECT_EQ(packer.GetNewLength(), 8);
  }
  for (bool delta : {false, true}) {  // a bool is one bit either way
    BitStream s;
    std::vector<uint8_t> next;
    NetworkStatePacker packer(s, delta ? &next : nullptr, nullptr, 0, false);
    bool b = true;
    packer.Serialize(b);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 1u);
  }
  {  // y alone moved: 0, 1 + 32, 0 bits
    // Twelve zero bytes are the stored vector (0, 0, 0). Each component has its own change bit, so
    // the cost is 1 + (1 + 32) + 1 = 35, and the stream starts with 0 for x and 1 for y.
    std::vector<uint8_t> previous(12, 0);
    BitStream s;
    std::vector<uint8_t> next;
    NetworkStatePacker packer(s, &next, previous.data(), 12, false);
    Vector3f v{0, 0.5f, 0};
    packer.Serialize(v, 0.00001f);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 35u);
    bool bit;
    ASSERT_TRUE(s.ReadBit(bit));
    EXPECT_FALSE(bit);
    ASSERT_TRUE(s.ReadBit(bit));
    EXPECT_TRUE(bit);
  }
  {  // NaN is always a change
    const std::vector<uint8_t> previous = FloatState(NAN);
    BitStream s;
    std::vector<uint8_t> next;
    NetworkStatePacker packer(s, &next, previous.data(), 4, false);
    // NaN compares unequal even to a stored NaN, so even a tolerance of 1.0 still sends the change
    // bit and 32 bits.
    float nan = NAN;
    packer.Serialize(nan, 1.0f);
    EXPECT_TRUE(packer.HasChanged());
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 33u);
  }
}

TEST(NetworkStatePacker, ViewIdsAndByteStringsCompareEveryField) {
  std::vector<uint8_t> state;
  {
    BitStream s;
    NetworkStatePacker packer(s, &state, nullptr, 0, false);
    NetworkViewID id = NetworkViewID::AllocatedID(5);
    uint8_t bytes[4] = {'a', 0, 'b', 'c'};
    packer.Serialize(id);
    packer.Serialize(bytes, 4);
  }
  // The view id takes 12 stored bytes, and the four-byte string takes 8 more.
  ASSERT_EQ(state.size(), 12u + 4u + 4u);
  BitStream s;
  std::vector<uint8_t> next;
  NetworkStatePacker packer(s, &next, state.data(), static_cast<int>(state.size()), false);
  NetworkViewID typeOnly = NetworkViewID::SceneID(5);  // the type alone changed
  uint8_t afterZero[4] = {'a', 0, 'x', 'c'};             // a change behind a zero byte
  packer.Serialize(typeOnly);
  const uint32_t afterId = s.GetNumberOfBitsUsed();
  // SceneID(5) has the same number as the stored AllocatedID(5) but a different type, so a change
  // bit plus the 16-bit short form go out.
  EXPECT_EQ(afterId, 1u + 16u);
  packer.Serialize(afterZero, 4);
  // The change sits behind a zero byte, so the comparison covers every byte rather than stopping
  // at the zero. The four bytes go out as 32 bits with no length.
  EXPECT_EQ(s.GetNumberOfBitsUsed() - afterId, 1u + 32u);

  // And the receiver rebuilds both from the message and its own state.
  s.ResetReadPointer();
  std::vector<uint8_t> received;
  // A reader given the same previous state rebuilds the values and ends with the same new state as
  // the writer.
  NetworkStatePacker reader(s, &received, state.data(), static_cast<int>(state.size()), true);
  NetworkViewID id;
  uint8_t bytes[4] = {};
  reader.Serialize(id);
  reader.Serialize(bytes, 4);
  EXPECT_TRUE(reader.IsOk());
  EXPECT_EQ(id, typeOnly);
  EXPECT_EQ(std::memcmp(bytes, afterZero, 4), 0);
  EXPECT_EQ(received, next);
}

TEST(NetworkStatePacker, FailedReadsClearOkAndKeepTheValue) {
  {  // delta: the stream ends before the change bit; the previous value is taken
    const std::vector<uint8_t> previous = FloatState(2.5f);
    BitStream empty;
    std::vector<uint8_t> next;
    // Reading from an empty stream in delta mode makes IsOk false and gives the variable the
    // stored 2.5 instead of leaving 9.
    NetworkStatePacker packer(empty, &next, previous.data(), 4, true);
    float value = 9;
    packer.Serialize(value, 0.01f);
    EXPECT_FALSE(packer.IsOk());
    EXPECT_EQ(value, 2.5f);
  }
  {  // plain: a short read leaves the variable untouched
    BitStream s;
    s.WriteUnsigned(1, 20);
    // 20 bits cannot fill a 32-bit int, and below, 10 bits cannot fill the 16-bit short view id
    // form.
    NetworkStatePacker packer(s, true);
    int32_t value = 41;
    packer.Serialize(value);
    EXPECT_FALSE(packer.IsOk());
    EXPECT_EQ(value, 41);
    NetworkViewID id = NetworkViewID::AllocatedID(77);
    BitStream shortId;
    shortId.WriteUnsigned(0, 10);
    NetworkStatePacker idPacker(shortId, true);
    idPacker.Serialize(id);
    EXPECT_FALSE(idPacker.IsOk());
    EXPECT_EQ(id, NetworkViewID::AllocatedID(77));
  }
}

TEST(NetworkStatePacker, PlainModeRoundTripsEveryKind) {
  BitStream s;
  bool b = true;
  uint8_t byte = 200;
  int32_t i = -5;
  uint32_t u = 0xDEADBEEF;
  float f = 3.25f;
  Vector3f v{1, 2, 3};
  Quaternionf q{0, 0, 0.6f, 0.8f};
  NetworkViewID id = NetworkViewID::AllocatedID(20000);
  uint8_t text[3] = {1, 2, 3};
  {
    NetworkStatePacker w(s, false);
    w.Serialize(b);
    w.Serialize(byte);
    w.Serialize(i);
    w.Serialize(u);
    w.Serialize(f, 0);
    w.Serialize(v, 0);
    w.Serialize(q, 0);
    w.Serialize(id);
    w.Serialize(text, 3);
    EXPECT_TRUE(w.HasChanged());
  }
  // Plain mode writes no change bits. The total is 1 for the bool, 8 for the byte, 32 each for the
  // two ints and the float, 96 for three floats, 128 for four, 32 for AllocatedID(20000), which is
  // above the short form's 16383, and 24 for three bytes.
  EXPECT_EQ(s.GetNumberOfBitsUsed(), 1u + 8 + 32 + 32 + 32 + 96 + 128 + 32 + 24);
  bool b2 = false;
  uint8_t byte2 = 0;
  int32_t i2 = 0;
  uint32_t u2 = 0;
  float f2 = 0;
  Vector3f v2{};
  Quaternionf q2{};
  NetworkViewID id2;
  uint8_t text2[3] = {};
  NetworkStatePacker r(s, true);
  r.Serialize(b2);
  r.Serialize(byte2);
  r.Serialize(i2);
  r.Serialize(u2);
  r.Serialize(f2, 0);
  r.Serialize(v2, 0);
  r.Serialize(q2, 0);
  r.Serialize(id2);
  r.Serialize(text2, 3);
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(b2, b);
  EXPECT_EQ(byte2, byte);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(f2, f);
  EXPECT_EQ(v2.y, 2);
  EXPECT_EQ(q2.w, 0.8f);
  EXPECT_EQ(id2, id);
  EXPECT_EQ(text2[2], 3);
}

}  // namespace
