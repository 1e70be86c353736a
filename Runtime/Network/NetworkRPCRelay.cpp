// The network manager's part in script calls: relaying on the server,
// buffering for later joiners, removal of buffered calls, and the sending
// side of a native call.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

// Several views may share an id. A synchronised one wins; otherwise the first unsynchronised one
// met is returned, and null when the id has no view.
NetworkView* NetworkManager::FindView(const NetworkViewID& id) const {
  NetworkView* unsynchronised = nullptr;
  const auto range = m_ViewsByID.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->m_ListIsSynchronised) return it->second;
    if (!unsynchronised) unsynchronised = it->second;
  }
  return unsynchronised;
}

// A player reached through the proxy gets the call with a relay header sent to the proxy, and any
// other player gets it directly. Both go reliable and ordered on channel 0, and the peer's result
// is returned.
bool NetworkManager::SendToPlayer(const NetworkPlayerEntry& player, const std::string& name,
                                  const net::BitStream& parameters, net::PacketPriority priority,
                                  const uint64_t* timestamp) {
  if (player.relayed)
    return m_Peer->RPCWithRelayHeader(name, &parameters, priority, net::RELIABLE_ORDERED, 0, m_ProxyAddress,
                                      player.address, timestamp);
  return m_Peer->RPC(name, &parameters, priority, net::RELIABLE_ORDERED, 0, player.address, false, timestamp);
}

void NetworkManager::ServerRelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, int group,
                                    const uint64_t* timestamp, const net::SystemAddress& sender,
                                    const net::BitStream& parameters) {
  if (m_DebugLevel >= kNetworkLogFull)
    NetworkLog(m_DebugLevel, kNetworkLogFull,
               NetworkFormat("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode,
                             sender.ToString().c_str()));
  // The log above runs on every peer, but relaying and buffering happen only on a server.
  if (m_PeerType != kNetworkServer) return;
  const int low = mode & 3;
  // Modes 1 and 2 go to every player except the sender; with mode 2 the sender has already run the
  // call itself, so it is not sent back. Modes 0 and 3 are not passed on here.
  if (low == kRPCOthers || low == kRPCAll) SendRPC(name, parameters, net::HIGH_PRIORITY, sender, timestamp, group);
  if (mode & kRPCBuffered) AddBufferedRPC(name, GetPlayerIDFromAddress(sender), viewID, group, parameters);
}

void NetworkManager::SendRPC(const std::string& name, const net::BitStream& parameters, net::PacketPriority priority,
                             const net::SystemAddress& excluded, const uint64_t* timestamp, int group) {
  // The table may not change during the sends; a copy keeps the walk sound.
  const std::vector<NetworkPlayerEntry> players = m_Players;
  for (const NetworkPlayerEntry& player : players) {
    // Players being removed are skipped, as are players whose send mask lacks the view's group; a
    // group outside 0 to 31 reaches no one.
    if (player.address == excluded || player.disconnected) continue;
    if (!GroupMaskHas(player.sendGroupMask, group)) continue;
    if (SendToPlayer(player, name, parameters, priority, timestamp)) continue;
    // A failed send is logged and the loop goes on to the next player.
    NetworkError(NetworkFormat(player.relayed ? "Couldn't send RPC function '%s' through proxy\n"
                                              : "Couldn't send RPC function '%s'\n",
                               name.c_str()));
  }
}

void NetworkManager::RelayRPCToPlayer(const std::string& name, const net::BitStream& parameters, int playerID) {
  const NetworkPlayerEntry* player = GetPlayerEntry(playerID);
  if (!player) {
    NetworkError(NetworkFormat("Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(),
                               playerID));
    return;
  }
  // The timestamp sent is the server's clock at relay time, not the original sender's.
  const uint64_t now = m_Peer->GetTime();
  if (player->relayed)
    NetworkLog(m_DebugLevel, kNetworkLogFull,
               NetworkFormat("Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                             player->address.ToString().c_str()));
  // As in SendRPC, the send works on a copy rather than on the entry in the table.
  const NetworkPlayerEntry copy = *player;
  if (!SendToPlayer(copy, name, parameters, net::HIGH_PRIORITY, &now))
    NetworkError(NetworkFormat("Couldn't relay RPC call '%s'", name.c_str()));
}

void NetworkManager::AddBufferedRPC(const std::string& name, int sender, const NetworkViewID& viewID, int group,
                                    const net::BitStream& parameters) {
  // Any client may set the buffered bit: each sender's share is capped, so
  // that no player can make the server keep calls without end.
  int& count = m_BufferedRPCCounts[sender];
  // A sender seen for the first time starts at 0 through the map's operator[]. With the default
  // cap of 100000, the 100001st call of one player is logged and not kept, although ServerRelayRPC
  // has already relayed it.
  if (count >= m_MaxBufferedRPCsPerPlayer) {
    NetworkError(NetworkFormat("RPC '%s' of player %d is not buffered: the player already has %d buffered calls",
                               name.c_str(), sender, count));
    return;
  }
  ++count;
  BufferedRPC entry;
  entry.name = name;
  entry.sender = sender;
  entry.viewID = viewID;
  entry.group = group;
  // The stored parameters are the full message with its header, because SendBufferedRPCs resends
  // them unchanged.
  entry.parameters.WriteStream(parameters);
  m_BufferedRPCs.push_back(std::move(entry));
  NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("Added RPC '%s' to buffer.", name.c_str()));
}

void NetworkManager::SendBufferedRPCs(const NetworkPlayerEntry& player) {
  if (m_BufferedRPCs.empty()) return;
  // Every buffered call goes out in arrival order with this one timestamp; the player's group
  // masks are not consulted here.
  const uint64_t now = m_Peer->GetTime();
  for (const BufferedRPC& call : m_BufferedRPCs) {
    if (SendToPlayer(player, call.name, call.parameters, net::HIGH_PRIORITY, &now)) continue;
    NetworkError(player.relayed ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client");
  }
}

void NetworkManager::RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask) {
  // A client cannot change the buffer itself. It sends the request to the server, or to the proxy
  // when one is in use, as an id byte, a player, a view id and a mask.
  if (m_PeerType == kNetworkClient) {
    net::BitStream message;
    message.Write(kRemoveRPCsID);
    message.Write(int32_t(playerID));
    NetworkViewID::Write(viewID, message);
    message.Write(groupMask);
    if (SendToOne(message, m_UseProxy ? m_ProxyAddress : m_ServerAddress))
      NetworkLog(m_DebugLevel, kNetworkLogInfo, "Sent remove RPCs player command to server");
    else
      NetworkError("Failed to send remove RPCs command to network");
    return;
  }
  // An onlySender of -2 means any sender, so the server and an unconnected peer remove calls by
  // playerID alone.
  RemoveMatchingRPCs(playerID, viewID, groupMask, -2);
}

void NetworkManager::RemoveMatchingRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask,
                                        int onlySender) {
  // The unassigned view id matches every view.
  const bool anyView = viewID == NetworkViewID::GetUnassigned();
  int removed = 0;
  for (auto it = m_BufferedRPCs.begin(); it != m_BufferedRPCs.end();) {
    // A call matches when its group bit is set in the mask, its view matches and its sender
    // matches, where a playerID of -1 means any sender. For example, mask 5 with player -1 and the
    // unassigned id removes every call of groups 0 and 2.
    const bool match = GroupMaskHas(groupMask, it->group) && (anyView || it->viewID == viewID) &&
                       (playerID == -1 || it->sender == playerID) && (onlySender == -2 || it->sender == onlySender);
    if (!match) {
      ++it;
      continue;
    }
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                             NetworkViewID::ToString(it->viewID).c_str(), it->sender, it->group));
    auto count = m_BufferedRPCCounts.find(it->sender);
    // The sender's count drops with each removal and its entry goes at 0, so the cap in
    // AddBufferedRPC counts only calls still held.
    if (count != m_BufferedRPCCounts.end() && --count->second <= 0) m_BufferedRPCCounts.erase(count);
    it = m_BufferedRPCs.erase(it);
    ++removed;
  }
  NetworkLog(m_DebugLevel, kNetworkLogInfo, NetworkFormat("%d RPC function were removed with RemoveRPC", removed));
}

void NetworkManager::ReceiveRemoveRPCs(const net::SystemAddress& sender) {
  // Only the server keeps calls; a client ignores the message.
  if (m_PeerType != kNetworkServer) return;
  // An address with no player entry gives -1 and is refused.
  const int senderID = GetPlayerIDFromAddress(sender);
  if (senderID == -1) {
    NetworkError(NetworkFormat("Remove RPCs command from %s ignored: not a player", sender.ToString().c_str()));
    return;
  }
  // m_Packet is the packet being handled. Its first byte, the message id, is read and discarded
  // below.
  net::BitStream message(m_Packet->data, m_Packet->length);
  uint8_t id = 0;
  int32_t playerID = -1;
  NetworkViewID viewID;
  uint32_t groupMask = 0;
  if (!message.Read(id) || !message.Read(playerID) || !NetworkViewID::Read(viewID, message) ||
      !message.Read(groupMask)) {
    NetworkError(NetworkFormat("Malformed remove RPCs command from %s", sender.ToString().c_str()));
    return;
  }
  // A client removes only calls it sent itself, whatever player it names.
  RemoveMatchingRPCs(senderID, viewID, groupMask, senderID);
}

bool NetworkManager::PerformRPC(const std::string& name, NetworkView& view, int mode, const net::BitStream& arguments,
                                int target) {
  // Without a started connection nothing is sent or run, not even locally.
  if (m_PeerType == kNetworkNotConnected) {
    NetworkError(NetworkFormat("Can't send RPC function '%s' since no connection was started.", name.c_str()));
    return false;
  }
  const NetworkViewID viewID = view.GetViewID();
  const int group = view.GetGroup();
  const int low = mode & 3;
  const uint64_t now = m_Peer->GetTime();
  // Decides whether this peer runs the call too: mode 2 always, mode 0 only on the server, and
  // mode 3 only when it names this peer's own player. Mode 1 never runs on the caller.
  bool runHere = low == kRPCAll || (low == kRPCServer && m_PeerType == kNetworkServer) ||
                 (low == kRPCTarget && target == m_PlayerID);
  net::BitStream parameters;
  bool sent = true;
  if (m_PeerType == kNetworkServer) {
    WriteRPCHeader(parameters, viewID, mode, false);
    parameters.WriteStream(arguments);
    // A server sends the call directly: modes 1 and 2 go to every player, and mode 3 goes to its
    // target. Mode 0 goes to nobody because the server runs it itself.
    if (low == kRPCOthers || low == kRPCAll)
      SendRPC(name, parameters, net::HIGH_PRIORITY, net::UNASSIGNED_SYSTEM_ADDRESS, &now, group);
    else if (low == kRPCTarget && target != m_PlayerID)
      RelayRPCToPlayer(name, parameters, target);
    // The server's own buffered calls count against the cap of its own player id.
    if (mode & kRPCBuffered) AddBufferedRPC(name, m_PlayerID, viewID, group, parameters);
  } else if (!(low == kRPCTarget && target == m_PlayerID)) {
    // A call for one other client goes by way of the server.
    const NetworkPlayerEntry* server = GetPlayerEntry(m_ServerAddress);
    // A client sends everything to the server, or to the proxy. A mode 3 call whose target is the
    // server's player id goes without relay and the server runs it. Any other target goes with the
    // relay bit and the target id, and the server forwards it.
    const bool relay = low == kRPCTarget && !(server && server->playerID == target);
    WriteRPCHeader(parameters, viewID, mode, relay, target);
    parameters.WriteStream(arguments);
    sent = m_Peer->RPC(name, &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                       m_UseProxy ? m_ProxyAddress : m_ServerAddress, false, &now);
    if (!sent) NetworkError(NetworkFormat("Couldn't send RPC function '%s'\n", name.c_str()));
  } else {
    // A call whose only target is this peer is not sent, but the header is still written so that
    // the local run below reads the same layout.
    WriteRPCHeader(parameters, viewID, mode, false);
    parameters.WriteStream(arguments);
  }
  if (!runHere) return sent;
  Korvo::GameObject* gameObject = view.GetGameObjectPtr();
  if (!gameObject) return sent;
  NetworkViewID skipped;
  // The header just written is read back to find where the arguments start: the view id, three
  // mode bits and, for mode 3, the relay bit. That bit is always clear on a path that runs here,
  // so no target follows it.
  parameters.ResetReadPointer();
  NetworkViewID::Read(skipped, parameters);
  parameters.IgnoreBits(3 + (low == kRPCTarget ? 1 : 0));
  RPCCallInfo info;
  // The local run is stamped with the same clock reading as the sent copy, converted to seconds.
  info.timestamp = double(now) / 1000.0;
  info.sender = m_PlayerID;
  info.viewID = viewID;
  InvokeScriptRPC(*gameObject, name, parameters, parameters.GetReadOffset(), info);
  return sent;
}
