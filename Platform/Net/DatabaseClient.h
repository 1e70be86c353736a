#pragma once
// The lightweight database client: row updates, row removals and table
// queries sent to a remote table store, and the readers the store (and
// tests) use on those messages. The store's answers (78 with a table, 79, 80)
// reach the caller as ordinary messages.
//
// Layouts (after the id; texts as UInt16 length and bytes):
// - 76 update: table, password, mode (UInt8), has row id (UInt8), row id
//   (UInt32), cell count (UInt8), each cell: column name, column type
//   (UInt8), the cell (TableSerializer).
// - 77 removal: table, password, row id (UInt32).
// - 75 query: table, password, column count (UInt8) and names, row id
//   count (UInt16) and ids (UInt32).
// The password travels as the store must read it; it is never logged.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/Peer.h"
#include "Platform/Net/TableSerializer.h"

namespace net {

struct DatabaseCellUpdate {
  std::string columnName;
  ColumnType columnType = ColumnType::Numeric;
  TableCell cell;
};

struct DatabaseUpdate {
  std::string table, password;
  uint8_t mode = 0;
  bool hasRowId = false;
  uint32_t rowId = 0;
  std::vector<DatabaseCellUpdate> cells;
};

struct DatabaseRemoval {
  std::string table, password;
  uint32_t rowId = 0;
};

struct DatabaseQuery {
  std::string table, password;
  std::vector<std::string> columns;  // empty: all
  std::vector<uint32_t> rowIds;      // empty: all
};

constexpr uint32_t kMaxDatabaseCells = 64;
constexpr uint32_t kMaxDatabaseQueryRows = 4096;

void WriteDatabaseUpdate(BitStream& out, const DatabaseUpdate& update);
void WriteDatabaseRemoval(BitStream& out, const DatabaseRemoval& removal);
void WriteDatabaseQuery(BitStream& out, const DatabaseQuery& query);
// Each reads a whole message, id included; false when malformed.
bool ReadDatabaseUpdate(const uint8_t* data, size_t length, DatabaseUpdate& update);
bool ReadDatabaseRemoval(const uint8_t* data, size_t length, DatabaseRemoval& removal);
bool ReadDatabaseQuery(const uint8_t* data, size_t length, DatabaseQuery& query);

class DatabaseClient : public PeerPlugin {
 public:
  void OnAttach(Peer& peer) override { m_Peer = &peer; }
  void OnDetach(Peer& peer) override {
    if (m_Peer == &peer) m_Peer = nullptr;
  }
  bool IsAttached() const { return m_Peer != nullptr; }

  // False when detached or the send fails.
  bool UpdateRow(const DatabaseUpdate& update, const SystemAddress& store);
  bool RemoveRow(const DatabaseRemoval& removal, const SystemAddress& store);
  bool QueryTable(const DatabaseQuery& query, const SystemAddress& store);

 private:
  bool SendStream(const BitStream& stream, const SystemAddress& store);
  Peer* m_Peer = nullptr;
};

}  // namespace net
