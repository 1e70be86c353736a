/*
 * Advertises a running server as one row in the master server's table for its game type, and
 * fetches the other hosts' rows. Registration and updates go through the network manager's peer
 * with m_RegistrationClient attached; queries use m_QueryPeer with m_QueryClient. When the
 * connection is not up yet, a call starts a connect and sets a pending flag, and the
 * connection-accepted case in ProcessPacket replays it. m_Cells keeps the last values sent, so
 * periodic updates go out only on change, and m_Identifier (the row id from message 200, -1 until
 * then) chooses between a new row and an update. NetworkUpdate drives the periodic updates, stops
 * the idle query peer and feeds that peer's messages into ProcessPacket.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <cstring>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/Net.h"
#include "Platform/Net/TableSerializer.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(MasterServerInterface)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

MasterServerInterface* GetMasterServerInterface() {
  return static_cast<MasterServerInterface*>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

namespace {

// Registrations closer together than this are dropped.
constexpr double kRegistrationSpacing = 2.0;
// The query connection closes after this long without a query.
constexpr double kQueryIdleTimeout = 20.0;
constexpr unsigned kConnectAttempts = 12;
constexpr unsigned kConnectIntervalMs = 500;
// The host list table: 4 columns of the store's own, then the eight host
// cells, then the GUID text.
constexpr size_t kFirstHostColumn = 4;
// 4 + 8: the column right after the last host cell.
constexpr size_t kGuidColumn = 12;

// The index of each name is the host cell index used by RefreshCells and ReadHostList, for example
// 5 for the address bytes and 6 for the port.
const char* const kCellNames[MasterServerInterface::kHostCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const net::ColumnType kCellTypes[MasterServerInterface::kHostCellCount] = {
    net::ColumnType::Numeric, net::ColumnType::String,  net::ColumnType::Numeric, net::ColumnType::Numeric,
    net::ColumnType::Numeric, net::ColumnType::Binary,  net::ColumnType::Numeric, net::ColumnType::String};

void Broadcast(const MessageIdentifier& message, int value) {
  MessageData data;
  data.SetData(value);
  BroadcastMessageToAllGameObjects(message, data);
}

// Level 0 when there is no network manager.
int DebugLevel() {
  const NetworkManager* manager = GetNetworkManager();
  return manager ? manager->GetDebugLevel() : 0;
}

void Info(const std::string& text) { NetworkLog(DebugLevel(), kNetworkLogInfo, text); }

}  // namespace

MasterServerInterface::MasterServerInterface(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode), m_QueryPeer(GetNet().CreatePeer()) {
  // Names and types are set once here; later code only replaces the cell values.
  for (int i = 0; i < kHostCellCount; ++i) {
    m_Cells[i].columnName = kCellNames[i];
    m_Cells[i].columnType = kCellTypes[i];
  }
  // A first registration is never "too soon after the last one".
  m_LastUpdateTime = -kRegistrationSpacing;
  // The query idle timeout counts from construction until the first query.
  m_LastQueryTime = NetworkManager::GetRealtime();
}

MasterServerInterface::~MasterServerInterface() {
  // The registration client is a member, so it must not stay attached to the manager's peer after
  // this object is gone.
  if (NetworkManager* manager = GetNetworkManager()) manager->GetPeer().DetachPlugin(&m_RegistrationClient);
  m_QueryPeer->DetachPlugin(&m_QueryClient);
}

bool MasterServerInterface::ResolveAddress() {
  // All ones means unassigned; the host name is looked up only then, so a set or resolved address
  // is kept.
  if (m_MasterServerAddress.binaryAddress != 0xFFFFFFFFu) return true;
  net::SystemAddress resolved;
  // The port already in the address is kept; on failure the address stays unassigned and the next
  // call tries again.
  if (m_HostName.empty() || !resolved.FromString(m_HostName, m_MasterServerAddress.port)) {
    NetworkError("Cannot resolve master server address, you must be connected to the internet before using it or set "
                 "the address to something accessible to you.");
    return false;
  }
  m_MasterServerAddress = resolved;
  return true;
}

bool MasterServerInterface::CheckConnectedForRegistration() {
  NetworkManager* manager = GetNetworkManager();
  if (!manager || !ResolveAddress()) return false;
  net::Peer& peer = manager->GetPeer();
  if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress)) return true;
  // True is returned only when already connected. After a successful Connect call the result is
  // still false with m_RegistrationPending set, so the caller stops and the accepted-connection
  // message replays the work.
  if (!peer.Connect(m_MasterServerAddress.ToString(false), m_MasterServerAddress.port, "", kConnectAttempts,
                    kConnectIntervalMs)) {
    NetworkError("Internal error while attempting to connect to master server\n");
    Broadcast(kFailedToConnectToMasterServer, -5);
    return false;
  }
  Info(NetworkFormat("Attempting to connect to master server at %s:%d", m_MasterServerAddress.ToString(false).c_str(),
                     m_MasterServerAddress.port));
  m_RegistrationPending = true;
  return false;
}

bool MasterServerInterface::RefreshCells() {
  NetworkManager* manager = GetNetworkManager();
  if (!manager) return false;
  net::Peer& peer = manager->GetPeer();
  // A non-dedicated server counts itself: with 3 players and 8 connections the row shows 4 and 9.
  const int extra = m_DedicatedServer ? 0 : 1;
  char addresses[kIPAddressBufferSize] = {};
  const int addressCount = GetIPAddresses(addresses);
  if (addressCount <= 0) NetworkError("Could not retreive internal IP address. Host registration failed.");
  // Each address takes a fixed slot; no addresses gives zero bytes.
  const size_t addressBytes = addressCount > 0 ? static_cast<size_t>(addressCount) * kIPAddressSlotSize : 0;

  net::TableCell fresh[kHostCellCount];
  fresh[0].SetNumber(manager->GetUseNat() ? 1 : 0);
  fresh[1].SetText(m_GameName);
  fresh[2].SetNumber(static_cast<double>(manager->GetPlayers().size()) + extra);
  fresh[3].SetNumber(manager->GetMaxConnections() + extra);
  fresh[4].SetNumber(peer.GetIncomingPassword().empty() ? 0 : 1);
  fresh[5].SetBytes(addresses, addressBytes);
  fresh[6].SetNumber(peer.GetBoundPort());
  fresh[7].SetText(m_Comment);

  // An empty address list is always treated as a change; otherwise the comparison stops at the
  // first differing cell.
  bool changed = addressBytes == 0;
  for (int i = 0; i < kHostCellCount && !changed; ++i) changed = !(fresh[i] == m_Cells[i].cell);
  if (!changed) return false;
  for (int i = 0; i < kHostCellCount; ++i) m_Cells[i].cell = fresh[i];
  return true;
}

void MasterServerInterface::SendRowUpdate(bool withRowId) {
  net::DatabaseUpdate update;
  update.table = m_GameType;
  update.mode = 1;
  update.hasRowId = withRowId;
  // Row id 0 goes with hasRowId false, which asks for a new row.
  update.rowId = withRowId ? static_cast<uint32_t>(m_Identifier) : 0;
  update.cells.assign(m_Cells, m_Cells + kHostCellCount);
  m_RegistrationClient.UpdateRow(update, m_MasterServerAddress);
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment) {
  const double now = NetworkManager::GetRealtime();
  // Silently dropped while a connect is pending or within 2 s of the last send: last at 10.0,
  // called at 11.5, dropped; the constructor's -2.0 lets a first call at time 0 through.
  if (m_RegistrationPending || now - m_LastUpdateTime < kRegistrationSpacing) return;
  NetworkManager* manager = GetNetworkManager();
  if (gameType.empty()) {
    NetworkError("Empty game type given during host registration, aborting");
    Broadcast(kMasterServerEvent, kRegistrationFailedGameType);
    return;
  }
  if (gameName.empty()) {
    NetworkError("Empty game name given during host registration, aborting");
    Broadcast(kMasterServerEvent, kRegistrationFailedGameName);
    return;
  }
  if (!manager || !manager->GetPeer().IsActive() || manager->GetBoundPort() == 0) {
    NetworkError("It's not possible to register a host until it is running.");
    Broadcast(kMasterServerEvent, kRegistrationFailedNoServer);
    return;
  }
  m_GameType = gameType;
  m_GameName = gameName;
  m_Comment = comment;
  // Attached before the connection check so the client is in place whether the row goes out now or
  // on the replay.
  manager->GetPeer().AttachPlugin(&m_RegistrationClient);
  // The type, name and comment stored above are what the replay passes back in.
  if (!CheckConnectedForRegistration()) return;

  // The change result is not checked: a registration always sends the cells.
  RefreshCells();
  m_LastUpdateTime = now;
  SendRowUpdate(false);
  Info(NetworkFormat("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, "
                     "%s, \"%s\"",
                     manager->GetUseNat() ? "" : "non-", m_GameName.c_str(), static_cast<int>(m_Cells[2].cell.number),
                     static_cast<int>(m_Cells[3].cell.number),
                     m_Cells[4].cell.number != 0 ? "password protected" : "not password protected", m_Comment.c_str()));
  m_Registered = true;
}

void MasterServerInterface::SendHostUpdate() {
  if (m_UpdatePending) {
    Info("Still waiting for a master server reponse to another host update, ignoring this update.");
    return;
  }
  NetworkManager* manager = GetNetworkManager();
  if (!manager) return;
  manager->GetPeer().AttachPlugin(&m_RegistrationClient);
  // Without a connection, a pending registration becomes a pending update, so the replay calls
  // SendHostUpdate rather than RegisterHost.
  if (!CheckConnectedForRegistration()) {
    // The update goes out once the connection is up.
    if (m_RegistrationPending) {
      m_RegistrationPending = false;
      m_UpdatePending = true;
    }
    return;
  }
  // Nothing is sent while the cells are unchanged.
  if (!RefreshCells()) return;
  m_LastUpdateTime = NetworkManager::GetRealtime();
  if (m_Identifier == -1) {
    SendRowUpdate(false);
    Info("Sent new host update to master server");
  } else {
    SendRowUpdate(true);
    Info(NetworkFormat("Sent host update to master server with identifier %d", m_Identifier));
  }
  m_Registered = true;
}

void MasterServerInterface::UnregisterHost() {
  NetworkManager* manager = GetNetworkManager();
  if (manager && m_MasterServerAddress.IsAssigned() && manager->GetPeer().IsConnected(m_MasterServerAddress)) {
    net::DatabaseRemoval removal;
    removal.table = m_GameType;
    removal.rowId = static_cast<uint32_t>(m_Identifier);
    m_RegistrationClient.RemoveRow(removal, m_MasterServerAddress);
    // Only servers detach the client; the local fields below are cleared even when no removal
    // could be sent.
    if (manager->GetPeerType() == kNetworkServer) manager->GetPeer().DetachPlugin(&m_RegistrationClient);
  }
  m_Identifier = -1;
  m_GameType.clear();
  m_GameName.clear();
  m_Comment.clear();
  m_Registered = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType) {
  // Refreshed before the early returns, so repeated calls keep the query connection from going
  // idle.
  m_LastQueryTime = NetworkManager::GetRealtime();
  if (m_QueryPending) return;
  if (gameType.empty()) {
    NetworkError("Empty game type given in QueryHostList(), aborting query.");
    return;
  }
  m_GameType = gameType;
  if (!ResolveAddress()) return;
  // Already connected: the query goes straight out and no pending flag is set.
  if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress)) {
    net::DatabaseQuery query;
    query.table = m_GameType;
    m_QueryClient.QueryTable(query, m_MasterServerAddress);
    return;
  }
  if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0)) {
    Broadcast(kFailedToConnectToMasterServer, -2);
    return;
  }
  m_QueryPeer->AttachPlugin(&m_QueryClient);
  if (!m_QueryPeer->Connect(m_MasterServerAddress.ToString(false), m_MasterServerAddress.port, "", kConnectAttempts,
                            kConnectIntervalMs)) {
    // With no connections the failure is broadcast as -3; with other connections it is only
    // logged. The query stays pending in both cases.
    if (m_QueryPeer->GetConnectionList().empty()) {
      NetworkError("Internal error while attempting to connect to master server.");
      Broadcast(kFailedToConnectToMasterServer, -3);
    } else {
      NetworkError("Internal error while connecting to master server. Too many connected peers.");
    }
  }
  m_QueryPending = true;
}

void MasterServerInterface::CloseQueryConnection() {
  m_QueryPeer->Shutdown(200, 0, net::LOW_PRIORITY);
  m_QueryPeer->DetachPlugin(&m_QueryClient);
}

void MasterServerInterface::ReadHostList(const net::Packet& packet) {
  Info("Incoming host list query response from master server.");
  // Cleared first, so a malformed reply leaves an empty list.
  m_HostList.clear();
  net::DataTable table;
  // The first byte is the message id, so the table starts one byte in.
  if (!net::TableSerializer::DeserializeTable(packet.data + 1, packet.length - 1, table)) {
    NetworkError("Received malformed data in the host list from the master server\n");
    return;
  }
  if (table.GetColumns().size() <= kGuidColumn) {
    NetworkError("Received malformed data in the host list from the master server\n");
    return;
  }
  for (const net::TableRow& row : table.GetRows()) {
    const auto& c = row.cells;
    auto cell = [&](int hostCell) -> const net::TableCell& { return c[kFirstHostColumn + hostCell]; };
    // A row needs a game name, a non-empty address cell, a non-zero port and a GUID; the others
    // may be empty.
    const bool valid = !cell(1).isEmpty && !cell(5).isEmpty && !cell(5).bytes.empty() && !cell(6).isEmpty &&
                       cell(6).number != 0 && !c[kGuidColumn].isEmpty;
    if (!valid) {
      NetworkError("Received malformed data in the host list from the master server\n");
      continue;
    }
    HostData host;
    host.useNat = static_cast<int>(cell(0).number);
    host.gameType = m_GameType;
    host.gameName = cell(1).text;
    host.connectedPlayers = static_cast<int>(cell(2).number);
    host.playerLimit = static_cast<int>(cell(3).number);
    host.passwordProtected = cell(4).number != 0;
    host.port = static_cast<int>(cell(6).number);
    host.comment = cell(7).isEmpty ? std::string() : cell(7).text;
    host.guid = c[kGuidColumn].text;
    const std::vector<uint8_t>& ip = cell(5).bytes;
    // A size that is not a whole number of slots gives the host no addresses, but it is still
    // added.
    if (ip.size() % kIPAddressSlotSize != 0) {
      NetworkError(NetworkFormat("Malformed data inside IP information packet. Size was %d", static_cast<int>(ip.size())));
    } else {
      for (size_t offset = 0; offset < ip.size(); offset += kIPAddressSlotSize) {
        // A slot without a zero byte ends at the slot, never in the next one.
        const char* slot = reinterpret_cast<const char*>(ip.data() + offset);
        const size_t length = strnlen(slot, kIPAddressSlotSize);
        // An empty slot ends the address list.
        if (length == 0) break;
        host.IP.emplace_back(slot, length);
      }
    }
    m_HostList.push_back(std::move(host));
    // The event is broadcast once for each host added.
    Broadcast(kMasterServerEvent, kHostListReceived);
  }
}

void MasterServerInterface::Redirect(const net::Packet& packet) {
  net::BitStream in(packet.data, packet.length);
  net::SystemAddress master, facilitator;
  // Skips the message id byte; the master address comes before the facilitator address.
  in.IgnoreBits(8);
  if (!in.Read(master) || !in.Read(facilitator)) {
    NetworkError("Malformed redirection from master server");
    return;
  }
  NetworkManager* manager = GetNetworkManager();
  if (!manager) return;
  const net::SystemAddress old = m_MasterServerAddress;
  manager->ChangeFacilitator(facilitator);
  // The old address is taken before m_MasterServerAddress is overwritten.
  manager->SetPreviousMasterServerAddress(old);
  m_MasterServerAddress = master;
  // Work pending on the old master server is dropped.
  m_RegistrationPending = m_UpdatePending = m_Registered = false;
  if (manager->GetPeerType() == kNetworkServer) {
    manager->GetPeer().CloseConnection(old, true, 0, net::LOW_PRIORITY);
    Info(NetworkFormat("Redirecting master server host updates to %s", master.ToString().c_str()));
    Info(NetworkFormat("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // The new master server holds no row of ours: the cells go out again as
    // a new row, not as an update of the old master server's row id.
    for (net::DatabaseCellUpdate& cell : m_Cells) cell.cell.Clear();
    m_Identifier = -1;
    SendHostUpdate();
  } else {
    Info(NetworkFormat("Redirecting master server host list queries to %s", master.ToString().c_str()));
    Info(NetworkFormat("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // Clients restart their query against the new master server.
    CloseQueryConnection();
    QueryHostList(m_GameType);
  }
}

void MasterServerInterface::ProcessPacket(const net::Packet& packet) {
  if (packet.length == 0) return;
  NetworkManager* manager = GetNetworkManager();
  const std::string sender = packet.systemAddress.ToString();
  switch (packet.data[0]) {
    case net::ID_CONNECTION_REQUEST_ACCEPTED:
      Info(NetworkFormat("Connected to master server at %s", sender.c_str()));
      if (m_RegistrationPending) {
        m_RegistrationPending = false;
        // RegisterHost returns early while m_RegistrationPending is set, so the flag is cleared
        // first; copies are passed because it assigns these same members from its arguments.
        const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
        RegisterHost(type, name, comment);
      }
      if (m_QueryPending) {
        // QueryHostList and SendHostUpdate also return early while their pending flag is set, so
        // each is cleared before the replay.
        m_QueryPending = false;
        QueryHostList(m_GameType);
      }
      if (m_UpdatePending) {
        m_UpdatePending = false;
        SendHostUpdate();
      }
      return;
    case net::ID_CONNECTION_ATTEMPT_FAILED:
      NetworkError(NetworkFormat("Failed to connect to master server at %s", sender.c_str()));
      Broadcast(kFailedToConnectToMasterServer, net::ID_CONNECTION_ATTEMPT_FAILED);
      m_RegistrationPending = m_UpdatePending = m_Registered = false;
      return;
    case net::ID_ALREADY_CONNECTED:
      NetworkError("Already connected to the master server, the server probably hasn't cleaned up because of an "
                   "abrupt disconnection.");
      Broadcast(kFailedToConnectToMasterServer, net::ID_ALREADY_CONNECTED);
      m_QueryPending = false;
      return;
    case net::ID_DISCONNECTION_NOTIFICATION:
      Info("Disconnected from master server");
      Broadcast(kDisconnectedFromMasterServer, net::ID_DISCONNECTION_NOTIFICATION);
      m_QueryPending = false;
      return;
    case net::ID_CONNECTION_LOST:
      if (manager && manager->GetPeerType() == kNetworkServer) {
        Info("Lost connection to master server, reconnecting and resending host info");
        // Clearing m_RegistrationPending lets SendHostUpdate start a new connect, and the cleared
        // cells make it send the full row once connected.
        m_RegistrationPending = m_UpdatePending = m_Registered = false;
        for (net::DatabaseCellUpdate& cell : m_Cells) cell.cell.Clear();
        SendHostUpdate();
      } else {
        NetworkError("Connection with master server lost");
        Broadcast(kDisconnectedFromMasterServer, net::ID_CONNECTION_LOST);
        m_QueryPending = false;
      }
      return;
    case net::ID_CONNECTION_BANNED:
      NetworkError("Temporarily banned from the master server");
      Broadcast(kFailedToConnectToMasterServer, net::ID_CONNECTION_BANNED);
      return;
    case net::ID_DATABASE_QUERY_REPLY: ReadHostList(packet); return;
    case net::ID_DATABASE_UNKNOWN_TABLE: NetworkError("Unkown game type"); return;
    case net::ID_DATABASE_INCORRECT_PASSWORD: NetworkError("Incorrect master server password"); return;
    // The id byte is followed by the row identifier as a uint32.
    case 200: {
      net::BitStream in(packet.data, packet.length);
      uint32_t identifier = 0;
      in.IgnoreBits(8);
      if (!in.Read(identifier)) {
        NetworkError("Malformed identifier from master server");
        return;
      }
      Info(NetworkFormat("Received identifier %u from master server", identifier));
      Broadcast(kMasterServerEvent, kRegistrationSucceeded);
      m_Identifier = static_cast<int>(identifier);
      return;
    }
    case 201: Redirect(packet); return;
    case 202: {
      net::BitStream in(packet.data, packet.length);
      int32_t length = 0;
      in.IgnoreBits(8);
      // A length below 1 is ignored without a log; it must also fit the unread bytes, so 20 unread
      // bytes allow at most 20.
      if (!in.Read(length) || length < 1) return;
      if (static_cast<uint32_t>(length) > in.GetNumberOfUnreadBits() / 8) {
        NetworkError("Malformed message from master server");
        return;
      }
      std::string text(static_cast<size_t>(length), '\0');
      in.ReadBytes(text.data(), text.size());
      NetworkPlainLog("Message from master server: " + text);
      return;
    }
    default:
      NetworkError(NetworkFormat("Unknown message from master server (%s) %d", sender.c_str(), packet.data[0]));
      return;
  }
}

void MasterServerInterface::NetworkUpdate() {
  if (!m_QueryPeer) return;
  const double now = NetworkManager::GetRealtime();
  // Interval 10, last send at 100.0, now 110.5: an update is attempted; an interval of 0 or less
  // turns these updates off.
  if (m_UpdateInterval > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateInterval && m_GameName.size() > 1 &&
      !m_RegistrationPending)
    SendHostUpdate();
  if (!m_QueryPeer->IsActive()) return;
  // With no registration in progress, the query peer stops after 20 s without a QueryHostList
  // call.
  if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > kQueryIdleTimeout) {
    m_QueryPeer->Shutdown(50, 0, net::LOW_PRIORITY);
    return;
  }
  while (net::Packet* packet = m_QueryPeer->Receive()) {
    // Only the master server is heard on the query peer.
    if (m_MasterServerAddress.IsAssigned() && packet->systemAddress == m_MasterServerAddress)
      ProcessPacket(*packet);
    m_QueryPeer->DeallocatePacket(packet);
    if (!m_QueryPeer) return;
  }
}

void MasterServerInterface::ResetFields() {
  m_HostList.clear();
  // All ones marks the address unassigned, so the host name is looked up again.
  m_MasterServerAddress = net::SystemAddress(0xFFFFFFFFu, kMasterServerPort);
  m_GameType.clear();
  m_GameName.clear();
  m_Comment.clear();
  m_Identifier = -1;
  m_RegistrationPending = m_QueryPending = m_UpdatePending = m_Registered = false;
  m_UpdateInterval = 10;
  m_DedicatedServer = false;
}

void MasterServerInterface::Shutdown() {
  // Fields are reset only when quitting, or when there is no input manager.
  if (const InputManager* input = GetInputManager())
    if (!input->ShouldQuit()) return;
  m_QueryPeer->Shutdown(100, 0, net::LOW_PRIORITY);
  ResetFields();
}
