/*
 * NetworkManager is a global game manager that owns one peer, registers the engine's RPC handlers
 * on it and drives all connection traffic. NetworkUpdate pulls packets one at a time into
 * m_Packet, hands those from the master server to MasterServerInterface and dispatches the rest
 * through ProcessPacket's switch on the message id; handlers read the current packet from
 * m_Packet, so it is valid only inside that loop. StartServer and Connect require the
 * not-connected state, and Disconnect returns to it through ResetConnectionState, which clears the
 * players, scope indices, buffered calls and allocator while keeping the NAT and proxy settings.
 * State passes go out at m_Sendrate while any player is listed.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Platform/Net/Net.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(NetworkManager)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

NetworkManager* GetNetworkManager() {
  // Callers such as the RPC handlers check the result for null.
  return static_cast<NetworkManager*>(GetManagerFromContext(ManagerContext::kNetworkManager));
}

namespace {

// The id of a message: its first byte, or the byte after a leading
// timestamp (27 and 8 bytes of time) when the message goes on past it.
int MessageIDOf(const net::Packet& packet) {
  // An empty packet yields -1, which reaches ProcessPacket's default case.
  if (packet.length == 0) return -1;
  // A 9-byte timestamp-only packet is not long enough, so its own first byte is returned.
  if (packet.data[0] == net::ID_TIMESTAMP && packet.length > 9) return packet.data[9];
  return packet.data[0];
}

}  // namespace

// Sends `value` as the message data to every game object.
void NetworkManager::BroadcastInt(const MessageIdentifier& message, int value) {
  MessageData data;
  data.SetData(value);
  BroadcastMessageToAllGameObjects(message, data);
}

// The peer is created in the initializer list, so handlers are registered before any Startup.
NetworkManager::NetworkManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode), m_Peer(GetNet().CreatePeer()) {
  RegisterViewIDBatchCalls(*m_Peer, *this);
  RegisterScriptRPCNames(*m_Peer);
  RegisterNetworkInstantiateCalls(*m_Peer);
  m_Peer->SetOccasionalPing(true);
  // Set before ResetConnectionState, which passes m_MinimumViewIDs to the allocator.
  m_MinimumViewIDs = kDefaultMinimumViewIDs;
  m_UseNAT = false;
  ResetConnectionState();
}

// The ping thread is joined first, and the views' list flags are cleared, so views outliving the
// manager don't count themselves as listed.
NetworkManager::~NetworkManager() {
  WaitForPingThread();
  DestroyConnectionTester();
  m_Peer->DetachPlugin(&m_NATClient);
  for (PingTime* record : m_PingQueue) record->Release();
  m_PingQueue.clear();
  for (std::list<NetworkView*>* list : {&m_SyncViews, &m_NonSyncViews, &m_AllViews}) {
    for (NetworkView* view : *list) view->m_InList = view->m_InAllViews = false;
    list->clear();
  }
  m_ViewsByID.clear();
  // A packet still held from the loop is returned to the peer that allocated it.
  if (m_Packet) m_Peer->DeallocatePacket(m_Packet);
  m_Packet = nullptr;
}

// Rebuilds the prefab-to-asset map after loading, in the same way as SetAssetToPrefab.
void NetworkManager::PostLoad(int mode) {
  Super::PostLoad(mode);
  m_PrefabToAsset.clear();
  for (const auto& entry : m_AssetToPrefab) m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

// Falls back to the clock when no time manager exists.
double NetworkManager::GetRealtime() {
  if (const TimeManager* time = GetTimeManager()) return time->GetRealtimeSinceStartup();
  return GetTimeManagerClock().GetTimeSinceStartup();
}

void NetworkManager::ResetConnectionState() {
  m_Players.clear();
  m_PeerType = kNetworkNotConnected;
  m_ReceivingEnabled = true;
  m_SendGroupMask = 0;
  m_LevelPrefix = 0;
  m_ServerAddress = net::UNASSIGNED_SYSTEM_ADDRESS;
  m_ConnectPassword.clear();
  m_PlayerID = -1;
  m_LastPlayerID = 0;
  m_LastSendTime = -1.0;
  m_NATConnectPending = false;
  m_UsedScopeIndices.clear();
  m_ConnectingAsClient = false;
  m_BufferedRPCs.clear();
  m_BufferedRPCCounts.clear();
  for (NetworkView* view : m_AllViews) view->ResetPerPlayerState();
  // The allocator gets server id 0 and player -1 until a server or client handshake initializes it
  // again.
  m_Allocator.Initialize(m_Allocator.GetBatchSize(), m_MinimumViewIDs, 0, -1);
}

void NetworkManager::Disconnect(unsigned blockMs, bool resetSecurity) {
  if (MasterServerInterface* master = GetMasterServerInterface()) master->UnregisterHost();
  m_Peer->Shutdown(blockMs, 0, net::LOW_PRIORITY);
  // The broadcast happens before the reset, while m_PeerType still tells whether a connection
  // existed.
  if (m_PeerType == kNetworkServer || m_PeerType == kNetworkClient)
    BroadcastInt(kDisconnectedFromServer, net::ID_DISCONNECTION_NOTIFICATION);
  if (resetSecurity) {
    m_Peer->DisableSecurity();
    m_Peer->SetIncomingPassword("");
  }
  // The security settings are cleared only on request; the connection state is always reset.
  ResetConnectionState();
}

void NetworkManager::Shutdown() {
  // A quit that a script cancelled leaves the network as it is.
  if (const InputManager* input = GetInputManager())
    if (!input->ShouldQuit()) return;
  Disconnect(100, true);
  WaitForPingThread();
  // Beyond the disconnect, settings return to defaults: NAT off, the default ports at the all-ones
  // address, no proxy.
  m_MinimumViewIDs = kDefaultMinimumViewIDs;
  SetUseNat(false);
  m_FacilitatorAddress = net::SystemAddress(0xFFFFFFFFu, kFacilitatorPort);
  DestroyConnectionTester();
  m_ConnectionTesterStatus = -1;
  m_ConnectionTesterAddress = net::SystemAddress(0xFFFFFFFFu, kConnectionTesterPort);
  m_MaxConnections = 0;
  m_ProxyAddress = net::SystemAddress(0xFFFFFFFFu, kProxyPort);
  m_UseProxy = false;
  m_ProxyPassword.clear();
}

bool NetworkManager::StartServer(uint16_t port, int connections, const std::string& password) {
  if (m_PeerType != kNetworkNotConnected || m_ConnectingAsClient) {
    NetworkError("Cannot start a server while connected or connecting.");
    return false;
  }
  // Clamped into the peer's 16-bit range: 0 becomes 1 and 70000 becomes 65535.
  if (connections < 1) connections = 1;
  if (connections > 0xFFFF) connections = 0xFFFF;
  m_Peer->SetIncomingPassword(password);
  if (!m_Peer->Startup(static_cast<uint16_t>(connections), port)) {
    NetworkError(NetworkFormat("Failed to start a server on port %u.", port));
    return false;
  }
  m_PeerType = kNetworkServer;
  // The server takes its id from the allocator, and m_LastPlayerID starts there, so the first
  // client gets the next id.
  m_Allocator.Initialize(m_Allocator.GetBatchSize(), m_MinimumViewIDs, 0, -1);
  m_PlayerID = m_Allocator.GetServerPlayerID();
  m_LastPlayerID = m_PlayerID;
  m_SendGroupMask = 0xFFFFFFFFu;
  m_MaxConnections = connections;
  BroadcastInt(kServerInitialized, m_PlayerID);
  // A server behind NAT stays connected to the facilitator; one that uses
  // the proxy registers with it for a relay port once connected.
  if (m_UseNAT && ResolveFacilitator() &&
      !m_Peer->Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, "", kConnectAttempts,
                       kConnectIntervalMs))
    NetworkError(NetworkFormat("Failed to connect to NAT facilitator at %s", m_FacilitatorAddress.ToString().c_str()));
  if (m_UseProxy && ResolveProxy() &&
      !m_Peer->Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword, kConnectAttempts,
                       kConnectIntervalMs))
    NetworkError(NetworkFormat("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
  return true;
}

bool NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password) {
  if (m_PeerType != kNetworkNotConnected || m_ConnectingAsClient) {
    NetworkError("Cannot connect while connected or connecting.");
    return false;
  }
  // An inactive peer is started with one connection on port 0 before connecting.
  if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0)) {
    NetworkError("Failed to start the network peer.");
    return false;
  }
  // Through the proxy, the proxy is connected and told the server later.
  if (m_UseProxy) return ConnectToAddress(host, port, password) == 0;
  // Kept for ConnectionAccepted, which forwards it only on the proxy path.
  m_ConnectPassword = password;
  if (!m_Peer->Connect(host, port, password, kConnectAttempts, kConnectIntervalMs)) {
    NetworkError(NetworkFormat("Failed to connect to %s:%u.", host.c_str(), port));
    return false;
  }
  // The flag is set only after a successful direct connect, and ReceiveServerInit accepts a server
  // init only while it is set.
  m_ConnectingAsClient = true;
  return true;
}

// Returns early when nothing changes, so the plugin is never attached or detached twice.
void NetworkManager::SetUseNat(bool use) {
  if (use == m_UseNAT) return;
  m_UseNAT = use;
  if (use)
    m_Peer->AttachPlugin(&m_NATClient);
  else
    m_Peer->DetachPlugin(&m_NATClient);
}

void NetworkManager::ChangeFacilitator(const net::SystemAddress& facilitator) {
  // Whether the old connection existed is read before it is closed.
  const bool wasConnected = m_FacilitatorAddress.IsAssigned() && m_Peer->IsConnected(m_FacilitatorAddress);
  if (wasConnected) m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, net::LOW_PRIORITY);
  m_OldFacilitatorAddress = m_FacilitatorAddress;
  m_FacilitatorAddress = facilitator;
  if (wasConnected && !m_Peer->Connect(facilitator.ToString(false), facilitator.port, "", kConnectAttempts,
                                       kConnectIntervalMs))
    NetworkError("Internal problem connecting to new facilitator address");
}

// NetworkUpdate reports a failure with code -5 once kNATConnectTimeout has passed without the
// pending flag being cleared.
void NetworkManager::BeginNATConnect() {
  m_NATConnectPending = true;
  m_NATConnectStart = GetRealtime();
}

void NetworkManager::NetworkUpdate() {
  m_Packet = nullptr;
  // While receiving is disabled, no packet is taken, so the loop below does not run.
  if (m_ReceivingEnabled) m_Packet = m_Peer->ReceiveIgnoreRPC();

  if (m_NATConnectPending && GetRealtime() - m_NATConnectStart > kNATConnectTimeout) {
    m_NATConnectPending = false;
    NetworkError("Unable to connect internally to NAT target(s), no response.");
    BroadcastInt(kFailedToConnect, -5);
  }

  // Each packet is deallocated and m_Packet nulled before the next receive, so handlers only ever
  // see the current one.
  while (m_Packet) {
    MasterServerInterface* master = GetMasterServerInterface();
    // Only an assigned master server address diverts packets; every other packet goes to
    // ProcessPacket.
    if (master && master->GetMasterServerAddress().IsAssigned() &&
        m_Packet->systemAddress == master->GetMasterServerAddress())
      master->ProcessPacket(*m_Packet);
    else
      ProcessPacket(MessageIDOf(*m_Packet));
    m_Peer->DeallocatePacket(m_Packet);
    m_Packet = nullptr;
    if (m_ReceivingEnabled) m_Packet = m_Peer->ReceiveIgnoreRPC();
  }

  // The tester's result is stored on every update while a tester exists.
  if (m_ConnectionTester)
    m_ConnectionTesterStatus =
        m_ConnectionTester->ProcessPacket(GetRealtime(), m_FacilitatorAddress, GetBoundPort(), m_DebugLevel);
  ServicePingQueue();
  if (!m_Peer->IsActive()) return;
  const double now = GetRealtime();
  // With a send rate of 15, a pass goes out after about 0.067 s; m_LastSendTime starts at -1, so
  // the first pass goes out at once.
  if (m_Sendrate > 0.0f && 1.0 / m_Sendrate + m_LastSendTime < now && !m_Players.empty()) {
    SendStatePass();
    m_LastSendTime = now;
  }
}

// Clears the connecting flag, so Connect or StartServer may be called again.
void NetworkManager::FailedToConnect(const char* text, int code) {
  m_ConnectingAsClient = false;
  NetworkError(text);
  BroadcastInt(kFailedToConnect, code);
}

void NetworkManager::ProcessPacket(int id) {
  // Handlers read m_Packet, so nothing runs without one.
  if (!m_Packet) return;
  const net::Packet& packet = *m_Packet;
  const net::SystemAddress& sender = packet.systemAddress;
  switch (id) {
    case 1:
      return;
    // A non-null result from HandleRPCPacket is an error text, and it is logged.
    case net::ID_RPC:
      if (const char* error = m_Peer->HandleRPCPacket(packet.data, packet.length, sender)) NetworkError(error);
      return;
    case net::ID_CONNECTION_REQUEST_ACCEPTED:
      // ConnectionAccepted runs only when ServiceConnectionAccepted has not consumed the packet.
      if (ServiceConnectionAccepted()) return;
      ConnectionAccepted();
      return;
    case net::ID_CONNECTION_ATTEMPT_FAILED:
      FailedToConnect(NetworkFormat("The connection request to %s failed. Are you sure the server can be connected to?",
                                    sender.ToString().c_str())
                          .c_str(),
                      15);
      return;
    case net::ID_ALREADY_CONNECTED:
      FailedToConnect(
          NetworkFormat("Failed to connect to %s because this system is already connected. This can occur when the "
                        "network connection is disconnected too quickly for the remote system to receive the "
                        "disconnect notification, for example when using Network.Disconnect(0).",
                        sender.ToString().c_str())
              .c_str(),
          16);
      return;
    case net::ID_NEW_INCOMING_CONNECTION:
      if (ServiceIncomingConnection()) return;
      // Only a server accepts incoming connections; any other peer closes them at once.
      if (m_PeerType == kNetworkServer) {
        NetworkLog(m_DebugLevel, kNetworkLogInfo,
                   NetworkFormat("New connection established (%s)", sender.ToString().c_str()));
      } else {
        m_Peer->CloseConnection(sender, true, 0, net::LOW_PRIORITY);
        NetworkError("New incoming connection but not a server.");
      }
      return;
    case net::ID_NO_FREE_INCOMING_CONNECTIONS:
      FailedToConnect("The system we attempted to connect to is not accepting new connections.", 18);
      return;
    case net::ID_DISCONNECTION_NOTIFICATION:
    case net::ID_CONNECTION_LOST:
      HandleDisconnection(id);
      return;
    case net::ID_RSA_PUBLIC_KEY_MISMATCH:
      FailedToConnect("We preset an RSA public key which does not match what the system we connected to is using.", 21);
      return;
    case net::ID_CONNECTION_BANNED:
      FailedToConnect("We are banned from the system we attempted to connect to.", 22);
      return;
    case net::ID_INVALID_PASSWORD:
      // The password error is worded by whether the proxy or the target refused.
      FailedToConnect(sender == m_ProxyAddress
                          ? "The proxy server is using a password and has refused our connection because we did not "
                            "set it correctly."
                          : "The remote system is using a password and has refused our connection because we did not "
                            "set the correct password.",
                      23);
      return;
    case net::ID_MODIFIED_PACKET:
      NetworkError("A packet has been tampered with in transit.");
      return;
    case net::ID_PONG:
      Pong();
      return;
    case net::ID_NAT_TARGET_NOT_CONNECTED:
    case net::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case net::ID_NAT_PUNCHTHROUGH_FAILED:
    case net::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
      NATResult(id);
      return;
    case 135:
      ReceiveRelayed();
      return;
    case 136:
      ProxyRegistrationReply();
      return;
    case 127:
    case 128:
      // The state update reads its data from m_Scratch, so the packet is loaded there first.
      m_Scratch = net::BitStream(packet.data, packet.length);
      ReceiveStateUpdate(sender);
      return;
    case 129:
      ReceiveServerInit();
      return;
    case kRemoveRPCsID:
      ReceiveRemoveRPCs(sender);
      return;
    case 131: {
      net::BitStream message(packet.data, packet.length);
      // The id byte is skipped so that ReceiveClientInit starts at the version; the unassigned
      // origin marks a direct client.
      message.IgnoreBits(8);
      ReceiveClientInit(message, net::UNASSIGNED_SYSTEM_ADDRESS);
      return;
    }
    default:
      NetworkError(NetworkFormat("Unhandled message %d from %s", id, sender.ToString().c_str()));
      return;
  }
}

// The checks run in order, and the first sender that matches decides: old master server or
// facilitator, connection tester, current facilitator, proxy, then an ordinary peer.
void NetworkManager::HandleDisconnection(int id) {
  const net::SystemAddress sender = m_Packet->systemAddress;
  // On a server, the drop of a master server or facilitator it has moved away from is ignored.
  if (m_PeerType == kNetworkServer &&
      ((m_OldMasterServerAddress.IsAssigned() && sender == m_OldMasterServerAddress) ||
       (m_OldFacilitatorAddress.IsAssigned() && sender == m_OldFacilitatorAddress)))
    return;
  if (m_ConnectionTesterAddress.binaryAddress != 0xFFFFFFFFu && sender == m_ConnectionTesterAddress) return;
  // On a server, a lost facilitator is reconnected at once and the peer type is kept.
  if (m_PeerType == kNetworkServer && m_FacilitatorAddress.binaryAddress != 0xFFFFFFFFu &&
      sender == m_FacilitatorAddress) {
    if (m_Peer->Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, "", kConnectAttempts,
                        kConnectIntervalMs))
      NetworkPlainLog("Connection lost to NAT facilitator, reconnecting.\n");
    else
      NetworkError(NetworkFormat("Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
    return;
  }
  // Losing the proxy tells scripts of a client but does not reset its state.
  if (m_ProxyAddress.binaryAddress != 0xFFFFFFFFu && sender == m_ProxyAddress) {
    NetworkLog(m_DebugLevel, kNetworkLogFull,
               NetworkFormat("Lost connection to proxy server at %s", sender.ToString().c_str()));
    if (m_PeerType == kNetworkClient) BroadcastInt(kDisconnectedFromServer, id);
    return;
  }
  // A server only removes the player, and every other connection stays.
  if (m_PeerType == kNetworkServer) {
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("A client has disconnected from this server. Player ID %d, IP %s",
                             GetPlayerIDFromAddress(sender), sender.ToString().c_str()));
    RemovePlayer(sender);
  } else {
    // A client drops back to not connected and clears its player table, but keeps the allocator
    // and buffered calls until ResetConnectionState runs.
    NetworkPlainLog("The server has disconnected from the client. Most likely the server has shut down.");
    BroadcastInt(kDisconnectedFromServer, id);
    m_PeerType = kNetworkNotConnected;
    m_Players.clear();
    m_ConnectingAsClient = false;
  }
}

// Each direct message is sent reliable and ordered on channel 0 at high priority.
bool NetworkManager::SendToOne(const net::BitStream& stream, const net::SystemAddress& address) {
  return m_Peer->Send(stream, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, address, false);
}

// Sends a named call with the same reliability, without a timestamp.
bool NetworkManager::SendRPC(const std::string& name, const net::BitStream& parameters,
                             const net::SystemAddress& address) {
  return m_Peer->RPC(name, &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, address, false, nullptr);
}
