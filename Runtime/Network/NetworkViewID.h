#pragma once
// The network name of a NetworkView: a scene id fixed in the level data and
// qualified by the level prefix, or an id allocated at run time from the
// batches the server hands out. The compact bit encoding below is a wire
// format shared with every peer.
#include <cstdint>
#include <string>

#include "Runtime/Serialize/SerializeTraitsBase.h"

namespace net {
class BitStream;
}

struct NetworkViewID {
  DECLARE_SERIALIZE_RECORD(NetworkViewID)

  enum { kAllocatedID = 0, kSceneID = 1 };
  // The encoding's limits.
  static constexpr uint32_t kMaxAllocatedID = 536870911;  // 2^29 - 1
  static constexpr uint32_t kMaxSceneID = 16383;
  static constexpr uint32_t kMaxLevelPrefix = 32767;

  uint32_t m_LevelPrefix = 0;
  uint32_t m_ID = 0;
  uint32_t m_Type = kAllocatedID;

  static NetworkViewID GetUnassigned() { return NetworkViewID(); }
  static NetworkViewID SceneID(uint32_t id) { return {0, id, kSceneID}; }
  static NetworkViewID AllocatedID(uint32_t id) { return {0, id, kAllocatedID}; }
  void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
  bool IsSceneID() const { return m_Type == kSceneID; }

  // Appends the compact encoding (16 or 32 bits); nothing for an id outside
  // the limits.
  static void Write(const NetworkViewID& viewID, net::BitStream& stream);
  // Clears `viewID` to the unassigned id, then decodes one; false when the
  // bits run out or the reserved 64-bit form is met.
  static bool Read(NetworkViewID& viewID, net::BitStream& stream);
  // "SceneID: %u Level Prefix: %u" or "AllocatedID: %d".
  static std::string ToString(const NetworkViewID& viewID);

  bool operator==(const NetworkViewID& o) const {
    return m_LevelPrefix == o.m_LevelPrefix && m_ID == o.m_ID && m_Type == o.m_Type;
  }
  bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
  bool operator<(const NetworkViewID& o) const {
    if (m_Type != o.m_Type) return m_Type < o.m_Type;
    if (m_LevelPrefix != o.m_LevelPrefix) return m_LevelPrefix < o.m_LevelPrefix;
    return m_ID < o.m_ID;
  }
};

// The level prefix is not stored: a scene view's prefix is filled in when
// its level loads.
template <class TransferFunction>
void NetworkViewID::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_ID, "m_ID");
  transfer.Transfer(m_Type, "m_Type");
}
