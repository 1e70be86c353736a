#pragma once
// Loopback doubles of three outside network services, our own code, for
// tests and for korvo-netservices. None models address translation: every
// peer here reaches every other directly, so "opening a route" is handing
// each side the other's address, and a relay port is a number the proxy
// reports, not a socket it listens on.
//
// - FacilitatorDouble: punch-through between the GUIDs connected to it
//   (67 asks for a route; 68 to both sides, or 69 when the target is not
//   connected), with failures (73 through a failed route, 71) on request.
// - RelayProxyDouble: a server registers with 136 and gets a relay port
//   (or 0 when configured so); a client's 132 reaches its server as 135
//   with 131 and the proxy version; the client's state messages (133) and
//   every other message go on as 135; a server's 134 goes to its client.
//   Connecting to it takes the proxy password.
// - ConnectionTesterDouble: on 253 it connects back to the sender's
//   address at the given port, answers 254, or stays silent, as
//   configured; on 107 it answers 108 with a configured NAT type.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Platform/Net/Peer.h"

namespace korvo_test {

class FacilitatorDouble {
 public:
  enum Outcome { kOpen, kFail, kLose };
  // Takes a started peer.
  explicit FacilitatorDouble(std::unique_ptr<net::Peer> peer) : m_Peer(std::move(peer)) {}
  net::Peer& GetPeer() { return *m_Peer; }
  net::SystemAddress GetAddress() const { return m_Peer->GetInternalID(); }
  void SetOutcome(Outcome outcome) { m_Outcome = outcome; }
  void Pump();
  int GetRequestCount() const { return m_Requests; }
  net::PeerGUID GetLastTarget() const { return m_LastTarget; }

 private:
  std::unique_ptr<net::Peer> m_Peer;
  Outcome m_Outcome = kOpen;
  int m_Requests = 0;
  net::PeerGUID m_LastTarget;
};

class RelayProxyDouble {
 public:
  static constexpr int32_t kProxyVersion = 2;
  explicit RelayProxyDouble(std::unique_ptr<net::Peer> peer) : m_Peer(std::move(peer)) {}
  net::Peer& GetPeer() { return *m_Peer; }
  net::SystemAddress GetAddress() const { return m_Peer->GetInternalID(); }
  // The password a connecting peer must prove.
  void SetPassword(const std::string& password) { m_Peer->SetIncomingPassword(password); }
  // The relay port the next registering server gets (0: none available);
  // each registration after it gets the next one.
  void SetRelayPort(uint16_t port) { m_NextRelayPort = port; }
  void Pump();
  int GetServerCount() const { return static_cast<int>(m_Servers.size()); }
  int GetClientCount() const { return static_cast<int>(m_Clients.size()); }
  int GetToServerCount() const { return m_ToServer; }
  int GetToClientCount() const { return m_ToClient; }
  int GetStateCount() const { return m_States; }

 private:
  void Register(const net::Packet& packet);
  void ClientInit(const net::Packet& packet);
  void ToServer(const net::SystemAddress& client, const uint8_t* inner, size_t length);
  void ToClient(const net::Packet& packet);
  void Gone(const net::SystemAddress& address);

  std::unique_ptr<net::Peer> m_Peer;
  uint16_t m_NextRelayPort = 10800;
  std::map<net::SystemAddress, uint16_t> m_Servers;           // with their relay ports
  std::map<net::SystemAddress, net::SystemAddress> m_Clients;  // client -> its server
  int m_ToServer = 0, m_ToClient = 0, m_States = 0;
};

class ConnectionTesterDouble {
 public:
  enum Reply { kConnectBack, kAnswer, kSilent };
  explicit ConnectionTesterDouble(std::unique_ptr<net::Peer> peer) : m_Peer(std::move(peer)) {}
  net::Peer& GetPeer() { return *m_Peer; }
  net::SystemAddress GetAddress() const { return m_Peer->GetInternalID(); }
  void SetReply(Reply reply) { m_Reply = reply; }
  void SetNATType(uint8_t type) { m_NATType = type; }
  void Pump();
  int GetTestRequestCount() const { return m_TestRequests; }
  int32_t GetLastRequestedPort() const { return m_LastPort; }
  int GetNATRequestCount() const { return m_NATRequests; }

 private:
  std::unique_ptr<net::Peer> m_Peer;
  Reply m_Reply = kConnectBack;
  uint8_t m_NATType = 1;
  int m_TestRequests = 0, m_NATRequests = 0;
  int32_t m_LastPort = -1;
};

}  // namespace korvo_test
