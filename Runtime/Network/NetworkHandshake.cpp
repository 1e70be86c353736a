// The connection handshake (client and server initialisation), the player
// table's lookups and the scope indices that tie players to the views.
#include "Platform/Net/BitStream.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

namespace {

// Each value is the first byte of one handshake message; ProcessPacket's switch dispatches 129 to
// ReceiveServerInit and 131 to ReceiveClientInit.
constexpr uint8_t kServerInitID = 129;
constexpr uint8_t kClientInitID = 131;
constexpr uint8_t kProxyClientInitID = 132;
// Written into every init message; ReceiveClientInit only logs the version it reads, and
// ReceiveServerInit reads it into a value it never checks.
constexpr int32_t kProtocolVersion = 1;

}  // namespace

// Returns -1 for an address with no player entry, and callers test for exactly that value.
int NetworkManager::GetPlayerIDFromAddress(const net::SystemAddress& address) const {
  const NetworkPlayerEntry* entry = GetPlayerEntry(address);
  return entry ? entry->playerID : -1;
}

net::SystemAddress NetworkManager::GetAddressFromPlayerID(int playerID) const {
  const NetworkPlayerEntry* entry = GetPlayerEntry(playerID);
  return entry ? entry->address : net::UNASSIGNED_SYSTEM_ADDRESS;
}

// A linear search that returns the first match; player ids stay distinct because a server takes
// each one from ++m_LastPlayerID.
const NetworkPlayerEntry* NetworkManager::GetPlayerEntry(int playerID) const {
  for (const NetworkPlayerEntry& entry : m_Players)
    if (entry.playerID == playerID) return &entry;
  return nullptr;
}

const NetworkPlayerEntry* NetworkManager::GetPlayerEntry(const net::SystemAddress& address) const {
  for (const NetworkPlayerEntry& entry : m_Players)
    if (entry.address == address) return &entry;
  return nullptr;
}

// Reuses the const lookup so both searches stay the same; the result is null for an unknown
// address.
NetworkPlayerEntry* NetworkManager::FindPlayer(const net::SystemAddress& address) {
  return const_cast<NetworkPlayerEntry*>(static_cast<const NetworkManager*>(this)->GetPlayerEntry(address));
}

// An address with no entry never passes, whatever the group.
bool NetworkManager::MayReceiveGroupFrom(const net::SystemAddress& address, int group) const {
  const NetworkPlayerEntry* entry = GetPlayerEntry(address);
  return entry && GroupMaskHas(entry->receiveGroupMask, group);
}

// Unlike MayReceiveGroupFrom, an unknown address is logged at info level before it is refused.
bool NetworkManager::MaySendGroupTo(const net::SystemAddress& address, int group) const {
  const NetworkPlayerEntry* entry = GetPlayerEntry(address);
  if (!entry) {
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("NetworkPlayer instance not found for address %s, probably not connected",
                             address.ToString().c_str()));
    return false;
  }
  return GroupMaskHas(entry->sendGroupMask, group);
}

// Reuses the lowest free slot: with slots {true, false, true} the result is 1 and that slot is
// marked used again; with every slot in use, a new slot is appended and its position is returned.
int NetworkManager::AllocateScopeIndex() {
  for (size_t i = 0; i < m_UsedScopeIndices.size(); ++i) {
    if (!m_UsedScopeIndices[i]) {
      m_UsedScopeIndices[i] = true;
      // The index's last holder got the views' initial state, not this player.
      for (NetworkView* view : m_AllViews) {
        view->SetInitialStateSent(static_cast<unsigned>(i), false);
        view->SetScope(static_cast<unsigned>(i), true);
      }
      return static_cast<int>(i);
    }
  }
  // A fresh slot only needs the views' scope switched on; the initial-state reset above applies to
  // reused slots only.
  m_UsedScopeIndices.push_back(true);
  const unsigned index = static_cast<unsigned>(m_UsedScopeIndices.size() - 1);
  for (NetworkView* view : m_AllViews) view->SetScope(index, true);
  return static_cast<int>(index);
}

// Runs when the peer's connection request is accepted, and sends the init request that
// ReceiveClientInit handles.
void NetworkManager::ConnectionAccepted() {
  const net::SystemAddress sender = m_Packet->systemAddress;
  net::BitStream message;
  bool sent;
  // Through the proxy, the request goes to the proxy and names the real server in m_ServerAddress;
  // the password is written as a 32-bit length followed by its bytes, and only when it is not
  // empty.
  if (m_UseProxy) {
    message.Write(kProxyClientInitID);
    message.Write(kProtocolVersion);
    message.Write(m_ServerAddress);
    message.Write(!m_ConnectPassword.empty());
    if (!m_ConnectPassword.empty()) {
      message.Write(static_cast<int32_t>(m_ConnectPassword.size()));
      message.WriteBytes(m_ConnectPassword.data(), m_ConnectPassword.size());
    }
    message.Write(m_UseNAT);
    message.Write(kProtocolVersion);
    sent = SendToOne(message, m_ProxyAddress);
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str()));
  } else {
    message.Write(kClientInitID);
    message.Write(kProtocolVersion);
    // The server address is taken from the accepting peer before the send, so ReceiveServerInit's
    // expected-sender check matches the reply.
    m_ServerAddress = sender;
    sent = SendToOne(message, sender);
  }
  if (!sent) NetworkError("Failed to send client init to server.");
  NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Connected to %s\n", sender.ToString().c_str()));
}

// ProcessPacket has already skipped the id byte of `message`; an assigned `origin` marks a client
// relayed by the proxy, and the unassigned address marks a direct one.
void NetworkManager::ReceiveClientInit(net::BitStream& message, const net::SystemAddress& origin) {
  const net::SystemAddress sender = m_Packet->systemAddress;
  const bool relayed = origin.IsAssigned();
  const net::SystemAddress address = relayed ? origin : sender;
  // Only a server registers players, and each address once: a repeated
  // introduction would otherwise take a new id, scope index and batches.
  if (m_PeerType != kNetworkServer) {
    NetworkError(NetworkFormat("Client initialization from %s refused: this peer is not a server.",
                               address.ToString().c_str()));
    return;
  }
  if (GetPlayerEntry(address)) {
    NetworkError(NetworkFormat("Client initialization from %s refused: that player is already connected.",
                               address.ToString().c_str()));
    return;
  }
  // The id is taken only after both refusals, so a refused introduction consumes no player id.
  const int playerID = ++m_LastPlayerID;
  int32_t version = 0;
  message.Read(version);
  NetworkLog(m_DebugLevel, kNetworkLogFull, NetworkFormat("Network protocol version %d connected", version));

  // The entry gets a scope index, so every view starts in scope for the new player.
  NetworkPlayerEntry entry;
  entry.playerID = playerID;
  entry.scopeIndex = AllocateScopeIndex();
  entry.guid = m_Packet->guid.ToString();
  entry.address = address;
  entry.relayed = relayed;
  net::BitStream reply;
  // For a relayed client, the reply starts with the proxy relay id and the client's address, and
  // the server init follows behind them.
  if (relayed) {
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("Registering new proxied client %s", origin.ToString().c_str()));
    reply.Write(net::ID_PROXY_RELAY_RPC);
    reply.Write(origin);
  }
  m_Players.push_back(entry);

  const int batchSize = m_Allocator.GetBatchSize();
  // Rounds up to cover m_MinimumViewIDs: a minimum of 100 with batches of 50 gives 99/50+1 = 2
  // batches, and 101 gives 3; a minimum of 0 still gives -1/50+1 = 1.
  const int batchCount = (m_MinimumViewIDs - 1) / batchSize + 1;
  std::vector<int32_t> batches;
  for (int i = 0; i < batchCount; ++i) {
    const int batch = m_Allocator.AllocateBatch(playerID);
    // When the allocator stops early, the count written below is the number actually taken, not
    // batchCount.
    if (batch < 0) break;  // refused and logged by the allocator
    batches.push_back(batch);
  }
  // The order of these fields must match the reads in ReceiveServerInit: id byte, version, server
  // id, the new player's id, batch size, batch count, then the batches.
  reply.Write(kServerInitID);
  reply.Write(kProtocolVersion);
  reply.Write(static_cast<int32_t>(m_PlayerID));
  reply.Write(static_cast<int32_t>(playerID));
  reply.Write(static_cast<int32_t>(batchSize));
  reply.Write(static_cast<int32_t>(batches.size()));
  for (int32_t batch : batches) reply.Write(batch);
  NetworkLog(m_DebugLevel, kNetworkLogFull,
             NetworkFormat("Allocated %d batches of size %d for player %d", static_cast<int>(batches.size()),
                           batchSize, playerID));
  // The reply goes to the packet's sender, which is the proxy for a relayed client; the prefix
  // written above carries the client's own address.
  if (SendToOne(reply, sender))
    NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Sent initalization to player %d", playerID));
  else
    NetworkError("Failed to send initialization message to new client");
  // Buffered calls are replayed to the new player only after its init reply has been queued.
  SendBufferedRPCs(entry);
  BroadcastInt(kPlayerConnected, playerID);
}

// Reads the whole current packet from m_Packet rather than from a stream that ProcessPacket has
// positioned.
void NetworkManager::ReceiveServerInit() {
  const net::SystemAddress sender = m_Packet->systemAddress;
  // Only a peer connecting as a client takes its player id, and only from
  // the server (or the proxy) it connected to.
  const net::SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
  if (m_PeerType != kNetworkNotConnected || !m_ConnectingAsClient || !expected.IsAssigned() || sender != expected) {
    NetworkError(NetworkFormat("Server initialization from %s refused: not the server this peer connects to.",
                               sender.ToString().c_str()));
    return;
  }
  // IgnoreBits(8) skips the id byte, and each read must succeed before the header is trusted.
  m_Scratch = net::BitStream(m_Packet->data, m_Packet->length);
  int32_t one = 0, serverID = 0, ownID = 0, batchSize = 0, batchCount = 0;
  const bool header = m_Scratch.IgnoreBits(8) && m_Scratch.Read(one) && m_Scratch.Read(serverID) &&
                      m_Scratch.Read(ownID) && m_Scratch.Read(batchSize) && m_Scratch.Read(batchCount);
  // Every batch is 32 bits: a count the message cannot hold is refused
  // before anything is taken.
  if (!header || batchCount < 0 || static_cast<uint64_t>(batchCount) * 32 > m_Scratch.GetNumberOfUnreadBits()) {
    NetworkError(NetworkFormat("Malformed server initialization from %s ignored.", sender.ToString().c_str()));
    return;
  }
  std::vector<int32_t> batches(static_cast<size_t>(batchCount));
  for (int32_t& batch : batches) m_Scratch.Read(batch);
  // The player id and allocator change only after the whole message has passed the checks above.
  m_PlayerID = ownID;
  // The allocator is set up with the server's batch size and ids before any batch is added.
  m_Allocator.Initialize(batchSize, m_MinimumViewIDs, serverID, ownID);
  // A negative or rejected batch is reported and skipped on its own, and the remaining batches are
  // still added.
  for (int32_t batch : batches)
    if (batch < 0 || !m_Allocator.AddBatch(static_cast<uint32_t>(batch)))
      NetworkError(NetworkFormat("Invalid view ID batch %d in the server initialization ignored.", batch));

  // On a client, the server's entry uses scope index 0 and is not recorded in m_UsedScopeIndices.
  NetworkPlayerEntry server;
  server.playerID = serverID;
  server.scopeIndex = 0;
  server.address = sender;
  m_Players.push_back(server);
  m_PeerType = kNetworkClient;
  m_ConnectingAsClient = false;
  // A client starts out sending to every group.
  m_SendGroupMask = 0xFFFFFFFFu;
  // Once connected through the proxy, all later client traffic that uses m_ServerAddress goes to
  // the proxy.
  if (m_UseProxy) m_ServerAddress = m_ProxyAddress;
  MessageData none;
  BroadcastMessageToAllGameObjects(kConnectedToServer, none);
  NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Set player ID to %d\n", m_PlayerID));
}

// Drops a disconnected player and frees its scope index; an address with no entry is only
// reported.
void NetworkManager::RemovePlayer(const net::SystemAddress& address) {
  const int playerID = GetPlayerIDFromAddress(address);
  if (playerID == -1) {
    NetworkError("A client which was not in the connected player list disconnected. ???");
    return;
  }
  // The flag is set before the broadcast, so scripts handling kPlayerDisconnected still find the
  // entry but marked as disconnected.
  FindPlayer(address)->disconnected = true;
  BroadcastInt(kPlayerDisconnected, playerID);
  // A script may have changed the table meanwhile: look the entry up again.
  for (auto it = m_Players.begin(); it != m_Players.end(); ++it) {
    if (it->address != address) continue;
    // A freed index is handed out again by AllocateScopeIndex, which resets the views'
    // initial-state flags for it.
    if (it->scopeIndex >= 0 && static_cast<size_t>(it->scopeIndex) < m_UsedScopeIndices.size())
      m_UsedScopeIndices[static_cast<size_t>(it->scopeIndex)] = false;
    m_Players.erase(it);
    break;
  }
}
