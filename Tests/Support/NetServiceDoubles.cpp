/*
 * Each double owns a peer, and its Pump drains that peer, handles each message by its first byte
 * and deallocates every packet. The facilitator looks up a requested GUID among its connections
 * and answers both sides or only the asker. The relay proxy keeps registered servers with their
 * relay ports, and each client with the server it chose. A client's messages are wrapped with the
 * client's address and forwarded to that server, and a server's outgoing messages are unwrapped
 * and sent to the named client. The connection tester answers test requests and NAT-type requests.
 */
#include "Tests/Support/NetServiceDoubles.h"

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NatPunchthroughClient.h"

namespace korvo_test {

namespace {

constexpr uint8_t kProxyClientInitID = 132;
constexpr uint8_t kProxyStateID = 133;
constexpr uint8_t kRelayOutID = 134;
constexpr uint8_t kRelayedID = 135;
constexpr uint8_t kRegistrationID = 136;
constexpr uint8_t kClientInitID = 131;
constexpr uint8_t kTestRequestID = 253;
constexpr uint8_t kTestAnswerID = 254;
// Bytes that come before the payload of a server's outgoing message; ToClient reads the id byte
// and client address from them and forwards only what follows.
constexpr size_t kRelayHeaderBytes = 7;

bool SendTo(net::Peer& peer, const net::BitStream& out, const net::SystemAddress& to) {
  return peer.Send(out, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, to, false);
}

}  // namespace

void FacilitatorDouble::Pump() {
  while (net::Packet* packet = m_Peer->ReceiveIgnoreRPC()) {
    net::PeerGUID target;
    if (packet->length > 0 && packet->data[0] == net::ID_NAT_PUNCHTHROUGH_REQUEST &&
        net::ReadNatTargetGuid(packet->data, packet->length, target)) {
      ++m_Requests;
      m_LastTarget = target;
      net::SystemAddress targetAddress = net::UNASSIGNED_SYSTEM_ADDRESS;
      for (const net::SystemAddress& connection : m_Peer->GetConnectionList())
        if (m_Peer->GetGuidFromSystemAddress(connection) == target) targetAddress = connection;
      net::BitStream out;
      // kLose changes the reply only when the target is connected; a target that is not connected
      // gets the not-connected reply whatever the outcome.
      if (!targetAddress.IsAssigned() || m_Outcome == kLose) {
        out.Write(static_cast<uint8_t>(targetAddress.IsAssigned() ? net::ID_NAT_CONNECTION_TO_TARGET_LOST
                                                                  : net::ID_NAT_TARGET_NOT_CONNECTED));
        out.Write(target.g);
        SendTo(*m_Peer, out, packet->systemAddress);
      } else {
        // Each side gets the other's GUID and address; the first flag is true only for kOpen, so
        // kFail still sends routes with it false, and the second flag is true in the copy sent to
        // the asker and false in the copy sent to the target.
        net::NatRoute toInitiator{m_Outcome == kOpen, true, target, targetAddress};
        net::NatRoute toTarget{m_Outcome == kOpen, false, packet->guid, packet->systemAddress};
        net::WriteNatRoute(out, toInitiator);
        SendTo(*m_Peer, out, packet->systemAddress);
        net::BitStream other;
        net::WriteNatRoute(other, toTarget);
        SendTo(*m_Peer, other, targetAddress);
      }
    }
    m_Peer->DeallocatePacket(packet);
  }
}

void RelayProxyDouble::Register(const net::Packet& packet) {
  net::BitStream in(packet.data, packet.length);
  int32_t one = 0;
  // A registration needs an id byte and a 32-bit value after it; the value itself is not checked.
  if (!in.IgnoreBits(8) || !in.Read(one)) return;
  // A server that registers again keeps its entry but gets the next port; once m_NextRelayPort is
  // 0, every server gets 0.
  uint16_t& port = m_Servers[packet.systemAddress];
  port = m_NextRelayPort;
  if (m_NextRelayPort != 0) ++m_NextRelayPort;
  net::BitStream out;
  out.Write(kRegistrationID);
  out.Write(kProxyVersion);
  out.Write(port);
  SendTo(*m_Peer, out, packet.systemAddress);
}

void RelayProxyDouble::ClientInit(const net::Packet& packet) {
  net::BitStream in(packet.data, packet.length);
  int32_t version = 0, length = 0, secondVersion = 0;
  net::SystemAddress server;
  bool hasPassword = false, useNat = false;
  // Reads in order the id byte, client version, server address, password flag, optional
  // length-prefixed password, NAT flag and second version; any short read drops the message with
  // no reply.
  if (!in.IgnoreBits(8) || !in.Read(version) || !in.Read(server) || !in.ReadBit(hasPassword)) return;
  if (hasPassword) {
    // The password bytes are read past, never kept: the double does not
    // test a server's password.
    if (!in.Read(length) || length < 0 || static_cast<uint64_t>(length) * 8 > in.GetNumberOfUnreadBits()) return;
    in.IgnoreBits(static_cast<uint32_t>(length) * 8);
  }
  if (!in.ReadBit(useNat) || !in.Read(secondVersion)) return;
  if (m_Servers.find(server) == m_Servers.end()) return;  // not a server registered here
  m_Clients[packet.systemAddress] = server;
  net::BitStream init;
  init.Write(kClientInitID);
  init.Write(kProxyVersion);
  init.Write(version);
  ToServer(packet.systemAddress, init.GetData(), init.GetNumberOfBytesUsed());
}

void RelayProxyDouble::ToServer(const net::SystemAddress& client, const uint8_t* inner, size_t length) {
  const auto it = m_Clients.find(client);
  // Messages from addresses with no client entry, and empty payloads, are dropped; the count goes
  // up only when Send reports success.
  if (it == m_Clients.end() || length == 0) return;
  net::BitStream out;
  out.Write(kRelayedID);
  out.Write(client);
  out.WriteBytes(inner, length);
  if (SendTo(*m_Peer, out, it->second)) ++m_ToServer;
}

void RelayProxyDouble::ToClient(const net::Packet& packet) {
  net::BitStream in(packet.data, packet.length);
  net::SystemAddress client;
  if (packet.length <= kRelayHeaderBytes || !in.IgnoreBits(8) || !in.Read(client)) return;
  // A server reaches only the clients that came to it.
  const auto it = m_Clients.find(client);
  if (it == m_Clients.end() || it->second != packet.systemAddress) return;
  if (m_Peer->Send(packet.data + kRelayHeaderBytes, packet.length - kRelayHeaderBytes, net::HIGH_PRIORITY,
                   net::RELIABLE_ORDERED, 0, client, false))
    ++m_ToClient;
}

void RelayProxyDouble::Gone(const net::SystemAddress& address) {
  if (m_Clients.count(address)) {
    const uint8_t notice = net::ID_DISCONNECTION_NOTIFICATION;
    // A leaving client is reported to its server as a one-byte disconnection notice before its
    // entry is removed.
    ToServer(address, &notice, 1);
    m_Clients.erase(address);
  }
  // A leaving server disconnects every client pointed at it; the loop keeps erase's return value
  // so it can go on iterating.
  if (m_Servers.erase(address)) {
    for (auto it = m_Clients.begin(); it != m_Clients.end();) {
      if (it->second == address) {
        m_Peer->CloseConnection(it->first, true);
        it = m_Clients.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void RelayProxyDouble::Pump() {
  while (net::Packet* packet = m_Peer->ReceiveIgnoreRPC()) {
    const net::SystemAddress from = packet->systemAddress;
    const int id = packet->length > 0 ? packet->data[0] : -1;
    switch (id) {
      case net::ID_DISCONNECTION_NOTIFICATION:
      case net::ID_CONNECTION_LOST:
        Gone(from);
        break;
      case kRegistrationID:
        Register(*packet);
        break;
      case kProxyClientInitID:
        ClientInit(*packet);
        break;
      case kProxyStateID:
        // State messages are counted only from known clients; the id byte is stripped and the rest
        // goes to ToServer, which drops an unknown sender's message.
        if (m_Clients.count(from)) ++m_States;
        ToServer(from, packet->data + 1, packet->length - 1);
        break;
      case kRelayOutID:
        if (m_Servers.count(from)) ToClient(*packet);
        break;
      case net::ID_NEW_INCOMING_CONNECTION:
      case net::ID_CONNECTION_REQUEST_ACCEPTED:
        break;
      default:
        // Any other message, even one from a server or one with no bytes, goes to ToServer, which
        // forwards only a known client's non-empty message.
        ToServer(from, packet->data, packet->length);
        break;
    }
    m_Peer->DeallocatePacket(packet);
  }
}

void ConnectionTesterDouble::Pump() {
  while (net::Packet* packet = m_Peer->ReceiveIgnoreRPC()) {
    const net::SystemAddress from = packet->systemAddress;
    const int id = packet->length > 0 ? packet->data[0] : -1;
    if (id == kTestRequestID) {
      net::BitStream in(packet->data, packet->length);
      int32_t port = 0;
      // The port must be in 1 to 65535 before it is counted or used; kSilent only counts it.
      if (in.IgnoreBits(8) && in.Read(port) && port > 0 && port <= 0xFFFF) {
        ++m_TestRequests;
        m_LastPort = port;
        if (m_Reply == kConnectBack) {
          m_Peer->Connect(from.ToString(false), static_cast<uint16_t>(port), "", 12, 500);
        } else if (m_Reply == kAnswer) {
          const uint8_t answer = kTestAnswerID;
          m_Peer->Send(&answer, 1, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, from, false);
        }
      }
    } else if (id == net::ID_NAT_TYPE_DETECTION_REQUEST) {
      ++m_NATRequests;
      const uint8_t answer[2] = {net::ID_NAT_TYPE_DETECTION_RESULT, m_NATType};
      m_Peer->Send(answer, 2, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, from, false);
    }
    m_Peer->DeallocatePacket(packet);
  }
}

}  // namespace korvo_test
