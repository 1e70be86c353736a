#pragma once
// The fixtures' side of the loopback twin: a network manager's frame with
// the twin delivering around it, and waiting at a wire-level peer for one
// kind of message.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Runtime/Network/NetworkManager.h"

// Lets the twin deliver, runs the manager's frame, lets it deliver again.
inline void StepNetworkFrame(net::LoopbackNetwork& twin, NetworkManager& manager) {
  twin.Advance(10);
  manager.NetworkUpdate();
  twin.Advance(10);
}

// The next message at the peer whose first byte is id (others skipped);
// empty, with a failure, when none comes.
inline std::vector<uint8_t> ExpectMessage(net::LoopbackNetwork& twin, net::Peer& peer, uint8_t id) {
  for (int i = 0; i < 50; ++i) {
    while (net::Packet* p = peer.ReceiveIgnoreRPC()) {
      std::vector<uint8_t> bytes(p->data, p->data + p->length);
      peer.DeallocatePacket(p);
      if (!bytes.empty() && bytes[0] == id) return bytes;
    }
    twin.Advance(10);
  }
  ADD_FAILURE() << "no message " << int(id);
  return {};
}
