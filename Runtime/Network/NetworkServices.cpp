// The network manager's part in the outside services: the NAT facilitator
// (punch-through and the internal ping), the relay proxy (registration and
// relayed messages) and the connection tester.
#include <algorithm>

#include "Platform/Net/BitStream.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"

namespace {

constexpr uint8_t kRelayedID = 135;
constexpr uint8_t kProxyRegistrationID = 136;
// A relay message: its id and the 6-byte address, then the inner message.
constexpr uint32_t kRelayHeaderBytes = 7;

const char* const kConnectFailedText =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";

// Reads a service's address from its host name while it is unassigned.
bool ResolveService(net::SystemAddress& address, const std::string& hostName, const char* error) {
  if (address.binaryAddress != 0xFFFFFFFFu) return true;
  net::SystemAddress resolved;
  // An empty host name, or one FromString cannot parse, logs the caller's message and leaves the
  // address unassigned, so the next call tries again.
  if (hostName.empty() || !resolved.FromString(hostName, address.port)) {
    NetworkError(error);
    return false;
  }
  address = resolved;
  return true;
}

}  // namespace

// The three resolvers share ResolveService and differ only in which stored address and host name
// they bind and in the message they log.
bool NetworkManager::ResolveFacilitator() {
  return ResolveService(m_FacilitatorAddress, m_FacilitatorHostName,
                        "Cannot resolve facilitator address, make sure you are connected to the internet before "
                        "attempting operations which require access to the facilitator (like connection testing) or "
                        "set the address to something accessible to you.");
}

bool NetworkManager::ResolveProxy() {
  return ResolveService(m_ProxyAddress, m_ProxyHostName,
                        "Cannot resolve proxy address, make sure you are connected to the internet before connecting "
                        "to a server.");
}

bool NetworkManager::ResolveConnectionTester() {
  return ResolveService(m_ConnectionTesterAddress, m_ConnectionTesterHostName,
                        "Cannot resolve connection tester address, make sure you are connected to the internet "
                        "before testing the connection or set the address to something accessible to you.");
}

// Called when a connection this peer asked for was accepted. Answers true when the accepted side
// is the facilitator or, for a server, the proxy, and the event was handled here. Answers false
// for every other sender, and also for a non-server that reached the facilitator with NAT off.
bool NetworkManager::ServiceConnectionAccepted() {
  const net::SystemAddress sender = m_Packet->systemAddress;
  // The facilitator is recognised only once its address is resolved; an unassigned address never
  // matches a sender.
  if (m_FacilitatorAddress.binaryAddress != 0xFFFFFFFFu && sender == m_FacilitatorAddress) {
    // With NAT off, only a server claims the facilitator connection, and it just logs it.
    if (!m_UseNAT) {
      if (m_PeerType != kNetworkServer) return false;  // goes on as a client connection
      NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Connected to facilitator at %s\n", sender.ToString().c_str()));
      return true;
    }
    NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Connected to facilitator at %s\n", sender.ToString().c_str()));
    // Routes the facilitator opens towards this peer are taken from it.
    m_NATClient.AddFacilitator(sender);
    // A client opens the route to the target stored by ConnectThroughFacilitator. A server only
    // registers with the facilitator so that others can reach it.
    if (m_PeerType != kNetworkServer) {
      NetworkLog(m_DebugLevel, kNetworkLogInfo,
                 NetworkFormat("Doing NAT punch through to %s using %s\n", m_NATTarget.ToString().c_str(),
                               sender.ToString().c_str()));
      m_NATClient.OpenNAT(m_NATTarget, sender);
    }
    return true;
  }
  // The proxy branch is for servers only; a client's connection to the proxy falls through to
  // false.
  if (m_PeerType == kNetworkServer && m_ProxyAddress.binaryAddress != 0xFFFFFFFFu && sender == m_ProxyAddress) {
    if (!m_UseProxy) {
      NetworkError("Connected to proxy server but proxy support not enabled.");
      // Still true: the proxy connection is claimed here, but no registration is sent.
      return true;
    }
    net::BitStream request;
    request.Write(kProxyRegistrationID);
    // The request is the id byte followed by a 32-bit 1. ProxyRegistrationReply reads a reply made
    // of the id byte, a 32-bit version and a 16-bit port.
    request.Write(int32_t(1));
    if (SendToOne(request, m_ProxyAddress))
      NetworkLog(m_DebugLevel, kNetworkLogInfo,
                 NetworkFormat("Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str()));
    else
      NetworkError("Failed to send server init to proxy server.");
    return true;
  }
  return false;
}

// Only a connection from the connection tester's address is taken here. It marks the public
// address as connectable and tells the tester. Every other sender answers false. With no tester
// object it still answers true, and the status is left unchanged.
bool NetworkManager::ServiceIncomingConnection() {
  const net::SystemAddress sender = m_Packet->systemAddress;
  if (m_ConnectionTesterAddress.binaryAddress == 0xFFFFFFFFu || sender != m_ConnectionTesterAddress) return false;
  if (m_ConnectionTester) {
    m_ConnectionTesterStatus = ConnectionTester::kPublicIPIsConnectable;
    m_ConnectionTester->ReportReachable();
  }
  return true;
}

void NetworkManager::ProxyRegistrationReply() {
  const net::SystemAddress sender = m_Packet->systemAddress;
  // Only the proxy this server uses sets its relay port.
  if (!m_UseProxy || m_ProxyAddress.binaryAddress == 0xFFFFFFFFu || sender != m_ProxyAddress) {
    NetworkError(NetworkFormat("Proxy registration reply from %s, which is not the proxy server, ignored.",
                               sender.ToString().c_str()));
    return;
  }
  // The reply's id byte is skipped, then the version and port are read. A packet too short for any
  // read is dropped with nothing changed.
  net::BitStream reply(m_Packet->data, m_Packet->length);
  int32_t version = 0;
  uint16_t port = 0;
  if (!reply.IgnoreBits(8) || !reply.Read(version) || !reply.Read(port)) {
    NetworkError(NetworkFormat("Malformed proxy registration reply from %s ignored.", sender.ToString().c_str()));
    return;
  }
  NetworkLog(m_DebugLevel, kNetworkLogFull, NetworkFormat("Proxy version %d", version));
  // A port of 0 means no relay port was given. Listeners get kServerInitialized either way: -2
  // after a port was stored, -1 when none was.
  if (port != 0) {
    m_RelayPort = port;
    NetworkLog(m_DebugLevel, kNetworkLogFull,
               NetworkFormat("Successfully initialized relay service from proxy server. Using port %u.", port));
    BroadcastInt(kServerInitialized, -2);
  } else {
    NetworkLog(m_DebugLevel, kNetworkLogFull,
               "Failed to initialize relay service from proxy server. No available ports reported.");
    BroadcastInt(kServerInitialized, -1);
  }
}

// Unwraps a message the proxy forwards for one of its clients and dispatches the inner message as
// if it came from the client's address, origin.
void NetworkManager::ReceiveRelayed() {
  const net::Packet& packet = *m_Packet;
  // Anyone could wrap a message as another client's: only the proxy this
  // server uses speaks for its clients.
  if (m_PeerType != kNetworkServer || !m_UseProxy || m_ProxyAddress.binaryAddress == 0xFFFFFFFFu ||
      packet.systemAddress != m_ProxyAddress) {
    NetworkError(NetworkFormat("Relayed message from %s, which is not the proxy server, ignored.",
                               packet.systemAddress.ToString().c_str()));
    return;
  }
  // From here on, error messages name the proxy as the sender.
  const net::SystemAddress sender = m_ProxyAddress;
  net::BitStream header(packet.data, packet.length);
  net::SystemAddress origin;
  // Layout: the id byte, the 6-byte origin, then the inner message from byte 7. The length test
  // requires at least one inner byte, so inner[0] is in bounds; a 20-byte packet leaves 13 inner
  // bytes.
  if (packet.length <= kRelayHeaderBytes || !header.IgnoreBits(8) || !header.Read(origin)) {
    NetworkError(NetworkFormat("Malformed relayed message from %s ignored.", sender.ToString().c_str()));
    return;
  }
  const uint8_t* inner = packet.data + kRelayHeaderBytes;
  const uint32_t innerLength = packet.length - kRelayHeaderBytes;
  int id = inner[0];
  // A timestamped inner message carries its real id at byte 9, after the timestamp id and its
  // payload, so at least 10 inner bytes are needed. The inner message is still passed on whole,
  // timestamp included.
  if (id == net::ID_TIMESTAMP) {
    if (innerLength <= 9) {
      NetworkError(NetworkFormat("Malformed relayed message from %s ignored.", sender.ToString().c_str()));
      return;
    }
    id = inner[9];
  }
  switch (id) {
    // The peer's RPC handler gets the client's address and answers an error text, or null on
    // success.
    case net::ID_RPC:
      if (const char* error = m_Peer->HandleRPCPacket(inner, innerLength, origin))
        NetworkError(NetworkFormat("Error receiving proxy RPC: %s", error));
      return;
    case net::ID_DISCONNECTION_NOTIFICATION:
      NetworkLog(m_DebugLevel, kNetworkLogInfo,
                 NetworkFormat("A proxied client has disconnected from this server. Player ID %d, IP %s",
                               GetPlayerIDFromAddress(origin), origin.ToString().c_str()));
      // The player tied to origin is removed; its id is looked up first so the log line can show
      // it.
      RemovePlayer(origin);
      return;
    case 127:
    case 128:
      NetworkLog(m_DebugLevel, kNetworkLogFull,
                 NetworkFormat("State update from client %s, through proxy", origin.ToString().c_str()));
      // ReceiveStateUpdate is given only the origin; the inner message is handed over through
      // m_Scratch, which each relayed update replaces.
      m_Scratch = net::BitStream(inner, innerLength);
      ReceiveStateUpdate(origin);
      return;
    case 131: {
      net::BitStream message(inner, innerLength);
      int32_t proxyVersion = 0;
      // After its id byte this message holds a 32-bit proxy version. The stream, now positioned
      // past it, goes on to ReceiveClientInit.
      if (!message.IgnoreBits(8) || !message.Read(proxyVersion)) {
        NetworkError(NetworkFormat("Malformed relayed message from %s ignored.", sender.ToString().c_str()));
        return;
      }
      NetworkLog(m_DebugLevel, kNetworkLogFull, NetworkFormat("Proxy version %d", proxyVersion));
      ReceiveClientInit(message, origin);
      return;
    }
    default:
      NetworkError(NetworkFormat("Unhandled relayed message %d from %s", id, sender.ToString().c_str()));
      return;
  }
}

// Two results, target-not-connected and connection-lost, carry the target's GUID. The others
// carry, after the id byte, a bit telling whether this peer started the attempt.
void NetworkManager::NATResult(int id) {
  const net::Packet& packet = *m_Packet;
  // The punch-through client makes these only while attached; raw ones
  // from the wire are dropped by it.
  if (!m_UseNAT) {
    NetworkError(NetworkFormat("NAT punch-through message %d from %s while NAT is off, ignored.", id,
                               packet.systemAddress.ToString().c_str()));
    return;
  }
  if (id == net::ID_NAT_TARGET_NOT_CONNECTED || id == net::ID_NAT_CONNECTION_TO_TARGET_LOST) {
    net::PeerGUID target;
    // A GUID that cannot be read drops the message without a log.
    if (!net::ReadNatTargetGuid(packet.data, packet.length, target)) return;
    if (id == net::ID_NAT_TARGET_NOT_CONNECTED)
      NetworkError(NetworkFormat("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                                 m_FacilitatorAddress.ToString().c_str()));
    else
      NetworkError(NetworkFormat("Connection to target %s lost\n", target.ToString().c_str()));
    // Both target failures give listeners kFailedToConnect with the message id as its value.
    BroadcastInt(kFailedToConnect, id);
    return;
  }
  net::BitStream message(packet.data, packet.length);
  bool initiator = false;
  if (!message.IgnoreBits(8) || !message.ReadBit(initiator)) return;
  const std::string other = packet.guid.ToString();
  // Only the initiator's failure counts as a failed connect; a failed incoming attempt is only
  // logged.
  if (id == net::ID_NAT_PUNCHTHROUGH_FAILED) {
    if (initiator) {
      NetworkError(NetworkFormat("Initiating NAT punchthrough attempt to target %s failed\n", other.c_str()));
      BroadcastInt(kFailedToConnect, id);
    } else {
      NetworkError(NetworkFormat("Receiving NAT punchthrough attempt from target %s failed\n", other.c_str()));
    }
    return;
  }
  if (!initiator) {
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("Successfully accepted NAT punchthrough connection from %s\n", other.c_str()));
    return;
  }
  NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Successfully performed NAT punchthrough to %s\n", other.c_str()));
  // Success as initiator makes the packet's address the server. A normal connect is then made to
  // it with the password stored by ConnectThroughFacilitator.
  m_ServerAddress = packet.systemAddress;
  if (m_Peer->Connect(m_ServerAddress.ToString(false), m_ServerAddress.port, m_ConnectPassword, kConnectAttempts,
                      kConnectIntervalMs))
    m_ConnectingAsClient = true;
  else
    NetworkError(kConnectFailedText);
}

// Answers the internal ping from ConnectInternally. While a connect is pending, the first pong
// from a listed target wins. Clearing the list and the flag means later pongs are only logged.
void NetworkManager::Pong() {
  const net::SystemAddress sender = m_Packet->systemAddress;
  NetworkPlainLog(NetworkFormat("Received pong from %s", sender.ToString().c_str()));
  if (!m_NATConnectPending) return;
  // Only an address the internal ping went to may answer it.
  if (std::find(m_NATPingTargets.begin(), m_NATPingTargets.end(), sender) == m_NATPingTargets.end()) return;
  m_NATConnectPending = false;
  m_NATPingTargets.clear();
  ConnectToAddress(sender.ToString(false), sender.port, m_ConnectPassword);
}

// Connects as a client, either directly or, with the proxy on, by connecting to the proxy and
// storing the real server and password. Answers 0 when the request went out, -2 when the proxy
// could not be resolved or connected, and -3 when the peer could not start or the direct connect
// failed.
int NetworkManager::ConnectToAddress(const std::string& host, uint16_t port, const std::string& password) {
  // NAT is switched off for every connect made here, including the one Pong starts.
  SetUseNat(false);
  // An inactive peer is started first; one already running is reused.
  if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0)) {
    NetworkError(kConnectFailedText);
    return -3;
  }
  if (m_UseProxy) {
    if (!ResolveProxy() || !m_Peer->Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword,
                                            kConnectAttempts, kConnectIntervalMs)) {
      NetworkError(NetworkFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
      return -2;
    }
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str()));
    net::SystemAddress server;
    // On the proxy path, an unparsable host keeps the previous m_ServerAddress and an empty
    // password keeps the previous password. The direct path always stores the password it was
    // given.
    if (server.FromString(host, port)) m_ServerAddress = server;
    if (!password.empty()) m_ConnectPassword = password;
  } else {
    if (!m_Peer->Connect(host, port, password, kConnectAttempts, kConnectIntervalMs)) {
      NetworkError(kConnectFailedText);
      return -3;
    }
    m_ConnectPassword = password;
  }
  m_ConnectingAsClient = true;
  NetworkLog(m_DebugLevel, kNetworkLogInfo, "Running as client. No player ID set yet.");
  return 0;
}

// Starts a punch-through connect, only from an idle peer that is not already connecting. It
// connects to the facilitator with no password; ServiceConnectionAccepted then opens the route to
// m_NATTarget. True means the facilitator connect was sent, not that the target was reached.
bool NetworkManager::ConnectThroughFacilitator(const net::PeerGUID& target, const std::string& password) {
  if (m_PeerType != kNetworkNotConnected || m_ConnectingAsClient) {
    NetworkError("Cannot connect while connected or connecting.");
    return false;
  }
  if (!ResolveFacilitator()) return false;
  if (!m_Peer->IsActive() && !m_Peer->Startup(2, 0)) {
    NetworkError("Failed to start the network peer.");
    return false;
  }
  // NAT is turned on before connecting so that ServiceConnectionAccepted takes the punch-through
  // branch for the facilitator.
  SetUseNat(true);
  m_NATTarget = target;
  m_ConnectPassword = password;
  if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, "", kConnectAttempts,
                       kConnectIntervalMs)) {
    NetworkError(NetworkFormat("Failed to connect to NAT facilitator at %s", m_FacilitatorAddress.ToString().c_str()));
    return false;
  }
  return true;
}

// Pings every assigned address of a host and lets Pong connect to the first one that answers.
// Unassigned entries are skipped. If none are left, it answers false before storing the password
// or calling BeginNATConnect.
bool NetworkManager::ConnectInternally(const std::vector<net::SystemAddress>& addresses, const std::string& password) {
  if (m_PeerType != kNetworkNotConnected || m_ConnectingAsClient) {
    NetworkError("Cannot connect while connected or connecting.");
    return false;
  }
  if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0)) {
    NetworkError("Failed to start the network peer.");
    return false;
  }
  m_NATPingTargets.clear();
  for (const net::SystemAddress& address : addresses) {
    if (!address.IsAssigned()) continue;
    m_NATPingTargets.push_back(address);
    m_Peer->Ping(address.ToString(false), address.port, false);
  }
  if (m_NATPingTargets.empty()) return false;
  m_ConnectPassword = password;
  BeginNATConnect();
  return true;
}

// While a test is running, the current status is returned and nothing restarts. Otherwise a tester
// for the resolved address is made when none exists or the address changed, started with kind and
// the real time, and its first status is kept and returned. An unresolvable address gives kError.
int NetworkManager::TestConnection(int kind) {
  if (m_ConnectionTester && m_ConnectionTester->GetTestKind() != ConnectionTester::kNoTest)
    return m_ConnectionTesterStatus;
  if (!ResolveConnectionTester()) {
    m_ConnectionTesterStatus = ConnectionTester::kError;
    return m_ConnectionTesterStatus;
  }
  if (!m_ConnectionTester || m_ConnectionTester->GetTesterAddress() != m_ConnectionTesterAddress) {
    // The old tester is released before the new one is built, so two never exist at once.
    m_ConnectionTester.reset();
    m_ConnectionTester.reset(new ConnectionTester(m_ConnectionTesterAddress));
  }
  m_ConnectionTester->Start(kind, GetRealtime());
  m_ConnectionTesterStatus = m_ConnectionTester->GetStatus();
  return m_ConnectionTesterStatus;
}

// The next TestConnection builds a fresh tester.
void NetworkManager::DestroyConnectionTester() { m_ConnectionTester.reset(); }
