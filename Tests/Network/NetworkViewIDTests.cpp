/*
 * Checks how NetworkViewID is written to and read from a bit stream, its text form, and its stored
 * form through the type tree, binary write and read, and remapping transfers. The Scene helper
 * builds scene ids that carry a level prefix.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Net/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace {

using net::BitStream;

NetworkViewID Scene(uint32_t id, uint32_t prefix) {
  NetworkViewID v = NetworkViewID::SceneID(id);
  v.SetLevelPrefix(prefix);
  return v;
}

TEST(NetworkViewID, EncodedSizesAndRoundTrips) {
  struct Case {
    NetworkViewID id;
    uint32_t bits;
  };
  // The short form is a 0 bit, a type bit and 14 payload bits, 16 in all. The long form is 1, 0
  // and 30 more bits, enough for a 29-bit allocated id or a 14-bit scene id with a 15-bit prefix.
  // An id that fits neither form writes nothing. Short scene ids take 10 id bits and 4 prefix
  // bits, so Scene(1024, 0) and Scene(5, 16) both need 32 bits.
  const Case cases[] = {
      {NetworkViewID::AllocatedID(0), 16},         {NetworkViewID::AllocatedID(16383), 16},
      {NetworkViewID::AllocatedID(16384), 32},     {NetworkViewID::AllocatedID(536870911), 32},
      {NetworkViewID::AllocatedID(536870912), 0},  {Scene(1023, 15), 16},
      {Scene(1024, 0), 32},                        {Scene(5, 16), 32},
      {Scene(16383, 32767), 32},                   {Scene(16384, 0), 0},
      {Scene(1, 32768), 0},
  };
  for (const Case& c : cases) {
    BitStream s;
    NetworkViewID::Write(c.id, s);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits) << NetworkViewID::ToString(c.id);
    if (c.bits == 0) continue;
    NetworkViewID back;
    ASSERT_TRUE(NetworkViewID::Read(back, s));
    EXPECT_EQ(back, c.id) << NetworkViewID::ToString(c.id);
    // Read consumes exactly the bits Write produced.
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
  }
}

TEST(NetworkViewID, TheShortAllocatedFormSpelledOut) {
  BitStream s;
  // 0x2A5B has low byte 0x5B, 01011011, and top six bits 0x2A, 101010. After the two header bits,
  // the first byte takes 010110, and the second starts with the remaining 11.
  NetworkViewID::Write(NetworkViewID::AllocatedID(0x2A5B), s);
  // 0 (short), 1 (allocated), then the 14-bit raw write: bits 7..0, 13..8.
  EXPECT_EQ(s.GetData()[0], 0x56);  // 01 010110
  EXPECT_EQ(s.GetData()[1], 0xEA);  // 11 101010
}

TEST(NetworkViewID, ShortStreamsAndTheReservedFormGiveFalse) {
  NetworkViewID out = NetworkViewID::AllocatedID(9);
  BitStream fifteen;
  fifteen.WriteUnsigned(0, 15);
  // Fifteen bits cannot hold even the 16-bit short form. A failed read sets out to unassigned
  // rather than leaving AllocatedID(9).
  EXPECT_FALSE(NetworkViewID::Read(out, fifteen));
  EXPECT_EQ(out, NetworkViewID::GetUnassigned());

  BitStream longCut;  // "1, 0" and only 29 further bits
  longCut.Write1();
  longCut.Write0();
  longCut.WriteUnsigned(0, 29);
  // One bit short of the 30 the long form needs after its header.
  EXPECT_FALSE(NetworkViewID::Read(out, longCut));

  BitStream reserved;  // "1, 1": the 64-bit form nobody writes
  reserved.Write1();
  reserved.Write1();
  reserved.WriteUnsigned(0, 30);
  reserved.WriteUnsigned(0, 32);
  out = NetworkViewID::AllocatedID(9);
  EXPECT_FALSE(NetworkViewID::Read(out, reserved));
  EXPECT_EQ(out, NetworkViewID::GetUnassigned());
}

TEST(NetworkViewID, TextForms) {
  EXPECT_EQ(NetworkViewID::ToString(Scene(7, 3)), "SceneID: 7 Level Prefix: 3");
  EXPECT_EQ(NetworkViewID::ToString(NetworkViewID::AllocatedID(51)), "AllocatedID: 51");
}

// Counts GenerateInstanceID calls and returns each id unchanged.
struct CountingFunctor : GenerateIDFunctor {
  int calls = 0;
  int GenerateInstanceID(int id, TransferMetaFlags) override {
    ++calls;
    return id;
  }
};

TEST(NetworkViewID, StoredFormThroughTheFourBackends) {
  NetworkViewID id = Scene(300, 12);
  TypeTree tree;
  TypeTreeTransfer typeTree(tree, 0, &id, sizeof id);
  typeTree.Transfer(id, "m_ViewID");
  const TypeTree& node = tree;  // a fresh tree's root is the first field
  EXPECT_EQ(node.m_Type, "NetworkViewID");
  EXPECT_EQ(node.m_Name, "m_ViewID");
  ASSERT_EQ(node.m_Children.size(), 2u);
  EXPECT_EQ(node.m_Children.front().m_Name, "m_ID");
  EXPECT_EQ(node.m_Children.front().m_Type, "UInt32");
  EXPECT_EQ(node.m_Children.back().m_Name, "m_Type");
  EXPECT_EQ(node.m_Children.back().m_Type, "UInt32");

  std::vector<uint8_t> bytes;
  {
    MemoryCacher cache(bytes, 0);
    BinaryWriteTransfer write;
    write.SetCache(cache);
    write.Transfer(id, "m_ViewID");
    ASSERT_TRUE(write.CompleteWriting());
  }
  // Only m_ID and m_Type are stored, each as four little-endian bytes: 300 is 0x12C, giving 2C 01,
  // and a scene id stores type 1.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x2C, 0x01, 0, 0, 1, 0, 0, 0}));  // no prefix stored
  NetworkViewID back = NetworkViewID::AllocatedID(1);
  back.SetLevelPrefix(5);
  {
    MemoryCacher cache(bytes, bytes.size());
    BinaryReadTransfer read;
    read.SetCache(cache, 0, bytes.size());
    read.Transfer(back, "m_ViewID");
    EXPECT_EQ(read.EndReading(), bytes.size());
  }
  EXPECT_EQ(back.m_ID, 300u);
  EXPECT_EQ(back.m_Type, 1u);

  CountingFunctor functor;
  PPtrRemapTransfer remap(functor, true);
  remap.Transfer(id, "m_ViewID");
  // The remap transfer makes no GenerateInstanceID call for a view id.
  EXPECT_EQ(functor.calls, 0);
}

}  // namespace
