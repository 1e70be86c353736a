#pragma once
// MasterServerInterface: the global manager (slot 16) through which a server
// advertises itself on a master server and peers ask for the host list. The
// master server is a table store reached with the database client: a table
// per game type, a row per registered host. Registration goes through the
// network manager's peer, queries through a peer of this interface's own.
// It stores no fields of its own.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/DatabaseClient.h"
#include "Platform/Net/Peer.h"
#include "Runtime/BaseClasses/GameManager.h"

// One host of the last host list.
struct HostData {
  int useNat = 0;
  std::string gameType;
  std::string gameName;
  int connectedPlayers = 0;
  int playerLimit = 0;
  std::vector<std::string> IP;
  int port = 0;
  bool passwordProtected = false;
  std::string comment;
  std::string guid;
};

class MasterServerInterface : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(MasterServerInterface)

 public:
  static constexpr uint16_t kMasterServerPort = 23466;
  static constexpr int kHostCellCount = 8;
  // Script events of "OnMasterServerEvent".
  enum Event { kRegistrationFailedGameType, kRegistrationFailedGameName, kRegistrationFailedNoServer,
               kRegistrationSucceeded, kHostListReceived };

  MasterServerInterface(BaseAllocator* allocator, ObjectCreationMode mode);
  ~MasterServerInterface() override;

  void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
  void SendHostUpdate();
  // Removes this host's row when the master server is still connected.
  void UnregisterHost();
  void QueryHostList(const std::string& gameType);
  void CloseQueryConnection();
  // A message from the master server's address, on either peer.
  void ProcessPacket(const net::Packet& packet);

  // Quit hook: the fields back to their defaults.
  void Shutdown() override;
  // Per-frame: periodic updates, the idle query connection, the query peer's messages.
  void NetworkUpdate() override;

  const net::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
  void SetMasterServerAddress(const net::SystemAddress& address) { m_MasterServerAddress = address; }
  // The host name the address is resolved from while it is unassigned; a
  // setting with no default (empty: nothing is looked up).
  void SetMasterServerHostName(const std::string& name) { m_HostName = name; }
  int GetUpdateInterval() const { return m_UpdateInterval; }
  void SetUpdateInterval(int seconds) { m_UpdateInterval = seconds; }
  bool GetDedicatedServer() const { return m_DedicatedServer; }
  void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
  const std::vector<HostData>& GetHostList() const { return m_HostList; }
  void ClearHostList() { m_HostList.clear(); }
  int GetIdentifier() const { return m_Identifier; }
  bool IsRegistered() const { return m_Registered; }
  const std::string& GetGameType() const { return m_GameType; }
  net::Peer& GetQueryPeer() { return *m_QueryPeer; }
  const net::DatabaseCellUpdate* GetHostCells() const { return m_Cells; }

 private:
  bool ResolveAddress();
  // True when the manager's peer holds the master server connection; else
  // starts one.
  bool CheckConnectedForRegistration();
  bool RefreshCells();
  void SendRowUpdate(bool withRowId);
  void ReadHostList(const net::Packet& packet);
  void Redirect(const net::Packet& packet);
  void ResetFields();

  std::unique_ptr<net::Peer> m_QueryPeer;
  net::DatabaseClient m_QueryClient;
  net::DatabaseClient m_RegistrationClient;
  bool m_RegistrationPending = false;
  bool m_QueryPending = false;
  bool m_UpdatePending = false;
  std::string m_GameType, m_GameName, m_Comment;
  std::vector<HostData> m_HostList;
  int m_Identifier = -1;
  bool m_Registered = false;
  double m_LastUpdateTime = 0;
  net::SystemAddress m_MasterServerAddress{0xFFFFFFFFu, kMasterServerPort};
  int m_UpdateInterval = 10;
  net::DatabaseCellUpdate m_Cells[kHostCellCount];
  bool m_DedicatedServer = false;
  double m_LastQueryTime = 0;
  std::string m_HostName;
};

// The manager of slot 16; null before the global managers are loaded.
MasterServerInterface* GetMasterServerInterface();

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
