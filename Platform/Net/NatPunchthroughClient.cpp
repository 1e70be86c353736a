/*
 * Sends the punch-through request and turns a facilitator's route and target messages into the
 * results a caller reads. OpenNAT and AddFacilitator fill the list of heard facilitators.
 * OnReceive checks each incoming message against that list and rewrites a route in place. OnDetach
 * empties the list. The free reader and writer functions hold the route layout.
 */
#include "Platform/Net/NatPunchthroughClient.h"

#include <algorithm>

#include "Platform/Net/BitStream.h"

namespace net {

// Parses into a local copy, so `route` is untouched on any failure. Outcome and initiator bytes
// above 1 are rejected: e.g. [68, 0, 1, GUID, address] gives opened and initiator both true.
bool ReadNatRoute(const uint8_t* data, size_t length, NatRoute& route) {
  BitStream in(data, length);
  uint8_t id = 0, outcome = 0, initiator = 0;
  NatRoute result;
  if (!in.Read(id) || id != ID_NAT_ROUTE || !in.Read(outcome) || outcome > 1 || !in.Read(initiator) ||
      initiator > 1 || !in.Read(result.other.g) || !in.Read(result.otherAddress))
    return false;
  result.opened = outcome == 0;
  result.initiator = initiator == 1;
  route = result;
  return true;
}

// Mirrors ReadNatRoute: opened is written as outcome 0 and failed as 1, so the two round-trip.
void WriteNatRoute(BitStream& out, const NatRoute& route) {
  out.Write(static_cast<uint8_t>(ID_NAT_ROUTE));
  out.Write(static_cast<uint8_t>(route.opened ? 0 : 1));
  out.Write(static_cast<uint8_t>(route.initiator ? 1 : 0));
  out.Write(route.other.g);
  out.Write(route.otherAddress);
}

// Skips the id byte without looking at it and takes the following 64-bit GUID; on false `target`
// keeps its old value.
bool ReadNatTargetGuid(const uint8_t* data, size_t length, PeerGUID& target) {
  BitStream in(data, length);
  uint8_t id = 0;
  uint64_t guid = 0;
  if (!in.Read(id) || !in.Read(guid)) return false;
  target = PeerGUID(guid);
  return true;
}

// Clears the facilitators as well, so after a later attach no routes are heard until the client
// asks again.
void NatPunchthroughClient::OnDetach(Peer& peer) {
  if (m_Peer != &peer) return;
  m_Peer = nullptr;
  m_Facilitators.clear();
}

bool NatPunchthroughClient::Knows(const SystemAddress& address) const {
  return std::find(m_Facilitators.begin(), m_Facilitators.end(), address) != m_Facilitators.end();
}

void NatPunchthroughClient::AddFacilitator(const SystemAddress& facilitator) {
  if (!Knows(facilitator)) m_Facilitators.push_back(facilitator);
}

// The facilitator is recorded before sending, so it stays heard even when the send then fails.
bool NatPunchthroughClient::OpenNAT(const PeerGUID& target, const SystemAddress& facilitator) {
  if (!m_Peer) return false;
  AddFacilitator(facilitator);
  BitStream out;
  out.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
  out.Write(target.g);
  return m_Peer->Send(out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

PluginReceiveResult NatPunchthroughClient::OnReceive(Packet& packet) {
  if (packet.length == 0) return RR_CONTINUE_PROCESSING;
  const uint8_t id = packet.data[0];
  // 73 and 74 are made here from a facilitator's route: the same ids from
  // the wire are somebody else's and would point a connect anywhere.
  if (id == ID_NAT_PUNCHTHROUGH_FAILED || id == ID_NAT_PUNCHTHROUGH_SUCCEEDED) return RR_STOP_PROCESSING_AND_DEALLOCATE;
  if (id != ID_NAT_ROUTE && id != ID_NAT_TARGET_NOT_CONNECTED && id != ID_NAT_CONNECTION_TO_TARGET_LOST)
    return RR_CONTINUE_PROCESSING;
  if (!Knows(packet.systemAddress)) return RR_STOP_PROCESSING_AND_DEALLOCATE;
  if (id != ID_NAT_ROUTE) {
    PeerGUID target;
    return ReadNatTargetGuid(packet.data, packet.length, target) ? RR_CONTINUE_PROCESSING
                                                                  : RR_STOP_PROCESSING_AND_DEALLOCATE;
  }
  NatRoute route;
  if (!ReadNatRoute(packet.data, packet.length, route)) return RR_STOP_PROCESSING_AND_DEALLOCATE;
  BitStream result;
  // The rewritten message carries the initiator flag as one bit after the id. The sender fields
  // become the other side, so a caller can connect straight to it.
  result.Write(static_cast<uint8_t>(route.opened ? ID_NAT_PUNCHTHROUGH_SUCCEEDED : ID_NAT_PUNCHTHROUGH_FAILED));
  result.WriteBit(route.initiator);
  packet.Assign(result.GetData(), result.GetNumberOfBytesUsed());
  packet.systemAddress = route.otherAddress;
  packet.guid = route.other;
  return RR_CONTINUE_PROCESSING;
}

}  // namespace net
