#pragma once
// A loopback double of the master server: a table store with a table per
// game type, each row a registered host with the store's four columns, the
// eight host cells and the host's GUID text. It answers row updates with
// 200 and the row id, queries with 78 and the table (79 for an unknown
// type, 80 for a wrong password) and sends 201 and 202 when asked. A row is
// changed or removed only by the address that registered it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/DatabaseClient.h"
#include "Platform/Net/Peer.h"
#include "Platform/Net/TableSerializer.h"

namespace korvo_test {

class MasterServerDouble {
 public:
  // Takes a started peer.
  explicit MasterServerDouble(std::unique_ptr<net::Peer> peer) : m_Peer(std::move(peer)) {}
  net::Peer& GetPeer() { return *m_Peer; }
  net::SystemAddress GetAddress() const { return m_Peer->GetInternalID(); }
  void SetPassword(const std::string& password) { m_Password = password; }

  // Handles every waiting message.
  void Pump();
  // The game type's table, or null.
  const net::DataTable* FindTable(const std::string& gameType) const;
  // Adds a host row directly (tests of the host list).
  net::TableRow& AddRow(const std::string& gameType);
  // Every host row, one line each: "row TYPE ID: " and the eight host
  // cells as "NAME=VALUE" separated by "; " (binary cells as their text up
  // to each 16-byte slot's first zero byte, slots joined with ",").
  std::vector<std::string> DescribeRows() const;
  int GetUpdateCount() const { return m_Updates; }
  int GetRemovalCount() const { return m_Removals; }
  int GetQueryCount() const { return m_Queries; }

  void SendRedirect(const net::SystemAddress& to, const net::SystemAddress& master,
                    const net::SystemAddress& facilitator);
  void SendText(const net::SystemAddress& to, const std::string& text);

 private:
  net::DataTable& TableFor(const std::string& gameType);
  void Update(const net::Packet& packet);
  void Remove(const net::Packet& packet);
  void Query(const net::Packet& packet);
  void Reply(const net::BitStream& out, const net::SystemAddress& to);

  std::unique_ptr<net::Peer> m_Peer;
  std::string m_Password;
  std::map<std::string, net::DataTable> m_Tables;
  std::map<uint32_t, net::SystemAddress> m_Owners;
  uint32_t m_NextRowId = 1;
  int m_Updates = 0, m_Removals = 0, m_Queries = 0;
};

}  // namespace korvo_test
