#pragma once
// One entry of the network manager's player table: a connected peer as the
// server sees it, or on a client the server.
#include <cstdint>
#include <string>

#include "Platform/Net/SystemAddress.h"

struct NetworkPlayerEntry {
  int32_t playerID = -1;
  int32_t scopeIndex = 0;  // into every view's scope and initial-state bits
  net::SystemAddress address;
  uint32_t receiveGroupMask = 0xFFFFFFFFu;
  uint32_t sendGroupMask = 0xFFFFFFFFu;
  bool disconnected = false;  // set while the player is being removed
  bool relayed = false;       // reached through the relay proxy
  std::string guid;           // the peer's GUID as decimal text
};

// Bit g of a group mask; groups of 32 and more (and negative ones) are clear.
inline bool GroupMaskHas(uint32_t mask, int group) {
  return group >= 0 && group < 32 && ((mask >> group) & 1u) != 0;
}
