#pragma once
// The NAT punch-through client: asks a facilitator to open a route to a
// peer's GUID and turns the facilitator's answer into the messages a caller
// reads: 69 and 71 (the 64-bit target GUID after the id), 73 and 74 (one
// bit after the id: this side initiated), the latter two with the other
// side's address and GUID as the sender.
//
// Facilitator layouts (our own, after the id):
// - 67 request: the 64-bit target GUID.
// - 68 route: outcome (UInt8, 0 opened, 1 failed), initiator (UInt8), the
//   other side's GUID (UInt64) and address.
// - 69, 71: the 64-bit target GUID.
// With no address translation between the peers, "opening" a route is the
// facilitator handing each side the other's address.
//
// Only a facilitator this client has asked (or is attached to by
// `AddFacilitator`, for a server waiting for requests) is heard: its
// messages from anyone else are dropped.
#include <cstdint>
#include <vector>

#include "Platform/Net/Peer.h"

namespace net {

struct NatRoute {
  bool opened = false;
  bool initiator = false;
  PeerGUID other;
  SystemAddress otherAddress;
};

// The readers of the facilitator's messages (whole message, id included).
bool ReadNatRoute(const uint8_t* data, size_t length, NatRoute& route);
bool ReadNatTargetGuid(const uint8_t* data, size_t length, PeerGUID& target);
void WriteNatRoute(BitStream& out, const NatRoute& route);

class NatPunchthroughClient : public PeerPlugin {
 public:
  void OnAttach(Peer& peer) override { m_Peer = &peer; }
  void OnDetach(Peer& peer) override;
  bool IsAttached() const { return m_Peer != nullptr; }

  // Sends the request (67); false when detached or the send fails.
  bool OpenNAT(const PeerGUID& target, const SystemAddress& facilitator);
  // A facilitator whose routes this side accepts without having asked.
  void AddFacilitator(const SystemAddress& facilitator);

  PluginReceiveResult OnReceive(Packet& packet) override;

 private:
  bool Knows(const SystemAddress& address) const;
  Peer* m_Peer = nullptr;
  std::vector<SystemAddress> m_Facilitators;
};

}  // namespace net
