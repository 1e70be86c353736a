#pragma once
// NetworkManager: the global manager (slot 15) that owns the game's network
// peer. Its stored settings are the network layer's log level, the state
// send rate and the table of network-instantiable prefabs by asset GUID.
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkPlayerTable.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Network/NetworkViewIDBatchCalls.h"
#include "Runtime/Threads/Thread.h"
#include "Platform/Net/BitStream.h"
#include "Platform/Net/NatPunchthroughClient.h"
#include "Platform/Net/Peer.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/GUID.h"

// The asset GUID of a prefab, stored as "GUID" with the words "data[0]" to
// "data[3]".
struct PrefabGUID : GUID {
  DECLARE_SERIALIZE_RECORD(GUID)

  PrefabGUID() = default;
  explicit PrefabGUID(const GUID& guid) : GUID(guid) {}
};

template <class TransferFunction>
void PrefabGUID::Transfer(TransferFunction& transfer) {
  transfer.Transfer(data[0], "data[0]");
  transfer.Transfer(data[1], "data[1]");
  transfer.Transfer(data[2], "data[2]");
  transfer.Transfer(data[3], "data[3]");
}

class MessageIdentifier;

class ConnectionTester;
class NetworkView;
class PingTime;
struct RegisteredViewID;

// Peer types.
enum NetworkPeerType { kNetworkNotConnected = 0, kNetworkServer = 1, kNetworkClient = 2 };

class NetworkManager : public GlobalGameManager, public NetworkViewIDBatchHost {
  REGISTER_DERIVED_CLASS(NetworkManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(NetworkManager)

 public:
  typedef std::map<PrefabGUID, PPtr<Korvo::GameObject>> AssetToPrefab;

  // Service ports.
  static constexpr uint16_t kFacilitatorPort = 50005;
  static constexpr uint16_t kConnectionTesterPort = 10737;
  static constexpr uint16_t kProxyPort = 10746;
  static constexpr int kDefaultMinimumViewIDs = 100;
  // A connect tries this often, this far apart.
  static constexpr unsigned kConnectAttempts = 12;
  static constexpr unsigned kConnectIntervalMs = 500;
  static constexpr double kNATConnectTimeout = 5.0;

  // Creates the peer with the installed factory and registers the view-id
  // batch calls on it.
  NetworkManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~NetworkManager() override;

  // Unloading unused assets marks the manager without following its prefabs.
  bool SkipDependencyTracking() const override { return true; }
  // Rebuilds the prefab-to-asset map.
  void PostLoad(int mode) override;

  // Quit hook: a disconnect and the service settings back to their defaults,
  // unless the quit request was cancelled.
  void Shutdown() override;
  // Per-frame update: drains and dispatches the peer's messages, then runs
  // a state-send pass at the send rate.
  void NetworkUpdate() override;

  // Starts a server for up to `connections` players on `port` (0: chosen by
  // the system, see GetBoundPort). False, logged, when already connected or
  // the port cannot be opened.
  bool StartServer(uint16_t port, int connections, const std::string& password);
  // Starts connecting to a server; the outcome arrives as a message. False,
  // logged, when already connected or the peer cannot start.
  bool Connect(const std::string& host, uint16_t port, const std::string& password);
  void Disconnect(unsigned blockMs, bool resetSecurity);

  // Handles the current packet by its message id.
  void ProcessPacket(int id);

  // Player table.
  int GetPlayerIDFromAddress(const net::SystemAddress& address) const override;
  net::SystemAddress GetAddressFromPlayerID(int playerID) const;
  const NetworkPlayerEntry* GetPlayerEntry(int playerID) const;
  const NetworkPlayerEntry* GetPlayerEntry(const net::SystemAddress& address) const;
  // Whether traffic of `group` from the address is accepted.
  bool MayReceiveGroupFrom(const net::SystemAddress& address, int group) const;
  // Whether traffic of `group` goes to the address (logged when unknown).
  bool MaySendGroupTo(const net::SystemAddress& address, int group) const;
  const std::vector<NetworkPlayerEntry>& GetPlayers() const { return m_Players; }
  int AllocateScopeIndex();
  const std::vector<bool>& GetUsedScopeIndices() const { return m_UsedScopeIndices; }

  // Handshake (the current packet is the message).
  void ReceiveClientInit(net::BitStream& message, const net::SystemAddress& origin);
  void ReceiveServerInit();
  void RemovePlayer(const net::SystemAddress& address);

  // Network views: the synchronised or unsynchronised list (while added),
  // and the list of every loaded view.
  void LinkView(NetworkView& view, bool synchronised);
  void UnlinkView(NetworkView& view);
  // Re-files a listed view under its new id.
  void ViewIDChanged(NetworkView& view, const NetworkViewID& oldID);
  void LinkToAllViews(NetworkView& view);
  void UnlinkFromAllViews(NetworkView& view);
  const std::list<NetworkView*>& GetSynchronisedViews() const { return m_SyncViews; }
  const std::list<NetworkView*>& GetAllViews() const { return m_AllViews; }
  std::vector<RegisteredViewID> GetRegisteredViewIDs() const;
  // The view of an id in the synchronised, then the unsynchronised list;
  // null, logged, when there is none.
  NetworkView* ViewIDToNetworkView(const NetworkViewID& id) const;
  // Applies the state message in the scratch stream from `sender`.
  void ReceiveStateUpdate(const net::SystemAddress& sender);
  net::BitStream& GetScratchStream() { return m_Scratch; }
  // A send pass's working lists and state buffer, kept so that a pass over
  // many views allocates nothing once they have grown; and a count of the
  // calls into script serializers (only they can destroy views).
  struct SendScratch {
    std::vector<const NetworkPlayerEntry*> updates, initials;
    std::vector<uint8_t> state;
    unsigned scriptCalls = 0;
  };
  SendScratch& GetSendScratch() { return m_SendScratch; }

  // NetworkViewIDBatchHost.
  net::SystemAddress GetServerAddress() const override { return m_ServerAddress; }
  NetworkViewIDBatchAllocator& GetViewIDAllocator() override { return m_Allocator; }
  int GetDebugLevel() const override { return m_DebugLevel; }
  bool SendRPC(const std::string& name, const net::BitStream& parameters, const net::SystemAddress& address) override;

  // Remote procedure calls (NetworkRPCRelay.cpp). A server passes calls of
  // modes 1 and 2 on to the other players and keeps buffered ones; a client
  // sends its calls to the server.
  void ServerRelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, int group,
                      const uint64_t* timestamp, const net::SystemAddress& sender, const net::BitStream& parameters);
  // The server's send to every player but `excluded` that takes `group`.
  void SendRPC(const std::string& name, const net::BitStream& parameters, net::PacketPriority priority,
               const net::SystemAddress& excluded, const uint64_t* timestamp, int group);
  void RelayRPCToPlayer(const std::string& name, const net::BitStream& parameters, int playerID);
  void AddBufferedRPC(const std::string& name, int sender, const NetworkViewID& viewID, int group,
                      const net::BitStream& parameters);
  // A client asks the server (130); elsewhere the matching entries go.
  void RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask);
  void SendBufferedRPCs(const NetworkPlayerEntry& player);
  // A call of a script method on `view` with packed `arguments`: sent as
  // the mode says, and run here for modes 0 (on the server) and 2.
  // `target` is the player id of mode 3. False, logged, when it cannot go.
  bool PerformRPC(const std::string& name, NetworkView& view, int mode, const net::BitStream& arguments,
                  int target = -1);
  const std::list<BufferedRPC>& GetBufferedRPCs() const { return m_BufferedRPCs; }
  int GetMaxBufferedRPCsPerPlayer() const { return m_MaxBufferedRPCsPerPlayer; }
  void SetMaxBufferedRPCsPerPlayer(int count) { m_MaxBufferedRPCsPerPlayer = count; }
  // Network instantiation and destruction (NetworkInstantiate.cpp). The
  // arriving call: reads the parameter bits and makes the object; null,
  // logged, when it cannot.
  Object* NetworkInstantiate(net::BitStream& parameters, const net::SystemAddress& sender, const uint64_t* timestamp);
  // The sending side: makes a copy of the listed prefab here with view ids
  // from this peer's ranges, and on every other peer (kept for later
  // joiners). Null, logged, when the prefab is not listed or ids lack.
  Object* Instantiate(Korvo::GameObject& prefab, const Vector3f& position, const Quaternionf& rotation, int group);
  // Destroys the view's game object here and on every other peer.
  void NetworkDestroy(const NetworkViewID& viewID);
  // Replaces the prefab list (and its reverse map).
  void SetAssetToPrefab(const AssetToPrefab& prefabs);

  // The listed view of an id (synchronised first), or null; nothing logged.
  NetworkView* FindView(const NetworkViewID& id) const;

  // Queues a ping of the IPv4 address (NetworkPing.cpp). The returned record
  // holds the caller's reference; the queue and the ping thread take their
  // own. Records are measured one at a time, in queue order.
  PingTime* QueuePing(const std::string& address);
  size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
  bool IsPingThreadRunning() const { return m_PingThread.IsRunning(); }
  // Joins the ping thread when it has been started.
  void WaitForPingThread();

  float GetSendRate() const { return m_Sendrate; }
  void SetSendRate(float rate) { m_Sendrate = rate; }
  void SetDebugLevel(int level) { m_DebugLevel = level; }
  const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
  const std::map<int, GUID>& GetPrefabToAsset() const { return m_PrefabToAsset; }

  net::Peer& GetPeer() { return *m_Peer; }
  uint16_t GetBoundPort() const { return m_Peer->GetBoundPort(); }
  int GetPeerType() const { return m_PeerType; }
  int GetPlayerID() const { return m_PlayerID; }
  int GetLastPlayerID() const { return m_LastPlayerID; }
  bool IsReceivingEnabled() const { return m_ReceivingEnabled; }
  double GetLastSendTime() const { return m_LastSendTime; }
  uint32_t GetSendGroupMask() const { return m_SendGroupMask; }
  int GetLevelPrefix() const { return m_LevelPrefix; }
  void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
  int GetMinimumViewIDs() const { return m_MinimumViewIDs; }
  void SetMinimumViewIDs(int count) { m_MinimumViewIDs = count; }
  int GetMaxConnections() const { return m_MaxConnections; }
  const std::string& GetConnectPassword() const { return m_ConnectPassword; }

  // Outside services: the NAT facilitator, the relay proxy and the
  // connection tester. Their host names are settings with no default: an
  // address still unassigned is read from its name (a dotted address or
  // "localhost"; nothing is looked up beyond the machine), and an unset
  // name is an error.
  void SetFacilitatorHostName(const std::string& name) { m_FacilitatorHostName = name; }
  void SetProxyHostName(const std::string& name) { m_ProxyHostName = name; }
  void SetConnectionTesterHostName(const std::string& name) { m_ConnectionTesterHostName = name; }
  bool ResolveFacilitator();
  bool ResolveProxy();
  bool ResolveConnectionTester();
  void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
  uint16_t GetRelayPort() const { return m_RelayPort; }
  const net::PeerGUID& GetNATTarget() const { return m_NATTarget; }

  // The client connect after a successful internal ping (and the one a
  // client with use proxy makes): use NAT off, then through the proxy when
  // use proxy is set, else straight to host and port. 0, or -2 when the
  // proxy connect fails, -3 when the direct one does.
  int ConnectToAddress(const std::string& host, uint16_t port, const std::string& password);
  // A client connect to the server of a GUID through NAT punch-through: use
  // NAT on and a connection to the facilitator, whose acceptance asks it to
  // open the route. False, logged, when the facilitator cannot be reached.
  bool ConnectThroughFacilitator(const net::PeerGUID& target, const std::string& password);
  // Pings the server's internal addresses; the first pong from one of them
  // is connected to, and none within 5 s fails with -5.
  bool ConnectInternally(const std::vector<net::SystemAddress>& addresses, const std::string& password);
  // Starts a connection test (kind 1: the NAT type, any other: whether the
  // public address is reachable) unless one is running, and returns the
  // current status.
  int TestConnection(int kind);
  ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }

  const net::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
  void SetFacilitatorAddress(const net::SystemAddress& address) { m_FacilitatorAddress = address; }
  const net::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
  void SetProxyAddress(const net::SystemAddress& address) { m_ProxyAddress = address; }
  bool GetUseProxy() const { return m_UseProxy; }
  void SetUseProxy(bool use) { m_UseProxy = use; }
  const net::SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
  void SetConnectionTesterAddress(const net::SystemAddress& address) { m_ConnectionTesterAddress = address; }
  void SetPreviousMasterServerAddress(const net::SystemAddress& address) { m_OldMasterServerAddress = address; }
  bool GetUseNat() const { return m_UseNAT; }
  // Attaches the punch-through client to the peer when set, detaches it when cleared.
  void SetUseNat(bool use);
  // Moves the facilitator: the connection to the current one is closed and,
  // when it existed, the new one is connected.
  void ChangeFacilitator(const net::SystemAddress& facilitator);
  void SetPreviousServiceAddresses(const net::SystemAddress& masterServer, const net::SystemAddress& facilitator) {
    m_OldMasterServerAddress = masterServer;
    m_OldFacilitatorAddress = facilitator;
  }
  bool IsNATConnectPending() const { return m_NATConnectPending; }
  // Marks a connect through the internal ping as started now.
  void BeginNATConnect();
  int GetConnectionTesterStatus() const { return m_ConnectionTesterStatus; }

  // The real time the manager paces itself by (seconds since start-up).
  static double GetRealtime();

 private:
  // Sends a network message with an int to every active game object.
  static void BroadcastInt(const MessageIdentifier& message, int value);
  void ResetConnectionState();
  void SendStatePass();
  void ConnectionAccepted();
  // The services' cases (NetworkServices.cpp). Each returns true when the
  // message was the service's.
  bool ServiceConnectionAccepted();
  bool ServiceIncomingConnection();
  void ProxyRegistrationReply();
  void ReceiveRelayed();
  void NATResult(int id);
  void Pong();
  void DestroyConnectionTester();
  void HandleDisconnection(int id);
  void FailedToConnect(const char* text, int code);
  bool SendToOne(const net::BitStream& stream, const net::SystemAddress& address);
  NetworkPlayerEntry* FindPlayer(const net::SystemAddress& address);
  void ReceiveRemoveRPCs(const net::SystemAddress& sender);
  Object* InstantiateFromCall(net::BitStream& parameters, int senderID, const uint64_t* timestamp);
  // A batch of ids is asked for (or, on a server, taken) when fewer than
  // the minimum remain.
  void KeepViewIDsAvailable();
  // Starts the ping thread on the next queued record when it is idle.
  void ServicePingQueue();
  void RemoveMatchingRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask, int onlySender);
  bool SendToPlayer(const NetworkPlayerEntry& player, const std::string& name, const net::BitStream& parameters,
                    net::PacketPriority priority, const uint64_t* timestamp);

  int32_t m_DebugLevel = 0;
  float m_Sendrate = 15.0f;
  AssetToPrefab m_AssetToPrefab;

  bool m_ReceivingEnabled = true;
  double m_LastSendTime = -1.0;
  int m_PeerType = kNetworkNotConnected;
  int m_PlayerID = -1;
  int m_LastPlayerID = 0;
  int m_MinimumViewIDs = kDefaultMinimumViewIDs;
  std::unique_ptr<net::Peer> m_Peer;
  net::Packet* m_Packet = nullptr;
  int m_LevelPrefix = 0;
  net::BitStream m_Scratch;
  net::SystemAddress m_ServerAddress;
  std::string m_ConnectPassword;
  net::PeerGUID m_NATTarget;
  std::vector<NetworkPlayerEntry> m_Players;
  SendScratch m_SendScratch;
  std::list<NetworkView*> m_SyncViews;
  // The send pass's next view (the list's end outside a pass).
  std::list<NetworkView*>::iterator m_PassNext = m_SyncViews.end();
  std::list<NetworkView*> m_NonSyncViews;
  std::list<NetworkView*> m_AllViews;
  // The listed views by id, so that a state message finds its view at once.
  std::multimap<NetworkViewID, NetworkView*> m_ViewsByID;
  NetworkViewIDBatchAllocator m_Allocator;
  uint32_t m_SendGroupMask = 0;
  bool m_UseNAT = false;
  net::NatPunchthroughClient m_NATClient;
  net::SystemAddress m_FacilitatorAddress{0xFFFFFFFFu, kFacilitatorPort};
  bool m_NATConnectPending = false;
  double m_NATConnectStart = 0.0;
  net::SystemAddress m_OldMasterServerAddress;
  net::SystemAddress m_OldFacilitatorAddress;
  std::vector<net::SystemAddress> m_NATPingTargets;
  std::vector<bool> m_UsedScopeIndices;
  std::unique_ptr<ConnectionTester> m_ConnectionTester;
  std::string m_FacilitatorHostName, m_ProxyHostName, m_ConnectionTesterHostName;
  int m_ConnectionTesterStatus = -1;
  net::SystemAddress m_ConnectionTesterAddress{0xFFFFFFFFu, kConnectionTesterPort};
  int m_MaxConnections = 0;
  net::SystemAddress m_ProxyAddress{0xFFFFFFFFu, kProxyPort};
  bool m_UseProxy = false;
  std::string m_ProxyPassword;
  uint16_t m_RelayPort = 0;
  std::map<int, GUID> m_PrefabToAsset;
  // Set by Connect until the server's initialisation or a disconnect: only
  // then is a 129 taken, and only from the server it connected to.
  bool m_ConnectingAsClient = false;
  std::list<BufferedRPC> m_BufferedRPCs;
  std::map<int, int> m_BufferedRPCCounts;  // by sending player
  int m_MaxBufferedRPCsPerPlayer = kDefaultMaxBufferedRPCsPerPlayer;
  std::deque<PingTime*> m_PingQueue;
  Thread m_PingThread;
  bool m_PingThreadStarted = false;
};

// The manager of slot 15; null before the global managers are loaded.
NetworkManager* GetNetworkManager();

template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferIntField(transfer, m_DebugLevel, "m_DebugLevel");
  transfer.Transfer(m_Sendrate, "m_Sendrate");
  transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kHideInEditorMask);
}
