/*
 * Encodes view ids to a 16- or 32-bit form and decodes them back. The first bit picks the short or
 * long form, and the long form adds a second bit that must be 0. Then one bit tells an allocated
 * id from a scene id. Short forms hold 14 id bits, or 4 prefix and 10 id bits; long forms hold 29
 * id bits, or 15 prefix and 14 id bits.
 */
#include "Runtime/Network/NetworkViewID.h"

#include <cstdio>

#include "Platform/Net/BitStream.h"

void NetworkViewID::Write(const NetworkViewID& viewID, net::BitStream& stream) {
  const uint32_t id = viewID.m_ID;
  if (viewID.m_Type == kAllocatedID) {
    // For example, id 20000 does not fit in 14 bits (the limit is 16383), so it takes the 32-bit
    // form.
    if (id < 16384) {
      stream.Write0();  // short form
      stream.Write1();  // allocated
      stream.WriteUnsigned(id, 14);
    } else if (id <= kMaxAllocatedID) {
      stream.Write1();  // long form
      stream.Write0();  // 32-bit form
      stream.Write1();  // allocated
      stream.WriteUnsigned(id, 29);
    }
  } else if (viewID.m_Type == kSceneID) {
    const uint32_t prefix = viewID.m_LevelPrefix;
    // Both values must fit the short fields. For example, id 5 with prefix 16 takes the long form.
    if (id < 1024 && prefix <= 15) {
      stream.Write0();
      stream.Write0();  // scene
      stream.WriteUnsigned(prefix, 4);
      stream.WriteUnsigned(id, 10);
    } else if (id <= kMaxSceneID && prefix <= kMaxLevelPrefix) {
      stream.Write1();
      stream.Write0();
      stream.Write0();
      stream.WriteUnsigned(prefix, 15);
      stream.WriteUnsigned(id, 14);
    }
  }
}

bool NetworkViewID::Read(NetworkViewID& viewID, net::BitStream& stream) {
  viewID = GetUnassigned();
  // 16 bits is the short form's size. A long form is checked again and needs 30 more bits after
  // its first two.
  if (stream.GetNumberOfUnreadBits() < 16) return false;
  bool longForm = false, wideForm = false, allocated = false;
  stream.ReadBit(longForm);
  if (longForm) {
    stream.ReadBit(wideForm);
    // The 64-bit form is reserved and never written: a message carrying it
    // is malformed, not something to read on from the wrong bit.
    if (wideForm || stream.GetNumberOfUnreadBits() < 30) return false;
  }
  stream.ReadBit(allocated);
  uint32_t prefix = 0, id = 0;
  if (allocated) {
    stream.ReadUnsigned(id, longForm ? 29 : 14);
    viewID.m_Type = kAllocatedID;
  } else {
    stream.ReadUnsigned(prefix, longForm ? 15 : 4);
    stream.ReadUnsigned(id, longForm ? 14 : 10);
    viewID.m_Type = kSceneID;
  }
  // Allocated ids always get prefix 0.
  viewID.m_LevelPrefix = prefix;
  viewID.m_ID = id;
  return true;
}

std::string NetworkViewID::ToString(const NetworkViewID& viewID) {
  char text[64];
  if (viewID.m_Type == kSceneID)
    std::snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", viewID.m_ID, viewID.m_LevelPrefix);
  else
    std::snprintf(text, sizeof text, "AllocatedID: %d", static_cast<int>(viewID.m_ID));
  return text;
}
