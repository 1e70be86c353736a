/*
 * Encodes and decodes the three database request messages and sends them through the attached
 * peer. Each writer emits the id byte, table and password, then the body, clamping list lengths to
 * the limits the readers enforce. Each reader parses into a local result and moves it into the
 * caller's object only at the end, so a malformed message leaves the output untouched. The client
 * methods encode into a fresh stream and hand it to SendStream.
 */
#include "Platform/Net/DatabaseClient.h"

#include <algorithm>

#include "Platform/Net/BitStream.h"

namespace net {

using TableSerializer::ReadText;
using TableSerializer::WriteText;

void WriteDatabaseUpdate(BitStream& out, const DatabaseUpdate& update) {
  out.Write(static_cast<uint8_t>(ID_DATABASE_UPDATE_ROW));
  WriteText(out, update.table);
  WriteText(out, update.password);
  out.Write(update.mode);
  out.Write(static_cast<uint8_t>(update.hasRowId ? 1 : 0));
  out.Write(update.rowId);
  // Cells past the limit are not sent; the reader refuses counts above kMaxDatabaseCells.
  const size_t count = std::min<size_t>(update.cells.size(), kMaxDatabaseCells);
  out.Write(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const DatabaseCellUpdate& cell = update.cells[i];
    WriteText(out, cell.columnName);
    out.Write(static_cast<uint8_t>(cell.columnType));
    TableSerializer::SerializeCell(cell.cell, cell.columnType, out);
  }
}

void WriteDatabaseRemoval(BitStream& out, const DatabaseRemoval& removal) {
  out.Write(static_cast<uint8_t>(ID_DATABASE_REMOVE_ROW));
  WriteText(out, removal.table);
  WriteText(out, removal.password);
  out.Write(removal.rowId);
}

void WriteDatabaseQuery(BitStream& out, const DatabaseQuery& query) {
  out.Write(static_cast<uint8_t>(ID_DATABASE_QUERY_REQUEST));
  WriteText(out, query.table);
  WriteText(out, query.password);
  // Longer column and row id lists are cut to the reader's limits; only their first entries go
  // out.
  const size_t columns = std::min<size_t>(query.columns.size(), DataTable::kMaxColumns);
  out.Write(static_cast<uint8_t>(columns));
  for (size_t i = 0; i < columns; ++i) WriteText(out, query.columns[i]);
  const size_t rows = std::min<size_t>(query.rowIds.size(), kMaxDatabaseQueryRows);
  out.Write(static_cast<uint16_t>(rows));
  for (size_t i = 0; i < rows; ++i) out.Write(query.rowIds[i]);
}

namespace {

// Fails unless the first byte is the expected id, so one reader cannot accept another message
// kind.
bool ReadHeader(BitStream& in, uint8_t id, std::string& table, std::string& password) {
  uint8_t first = 0;
  return in.Read(first) && first == id && ReadText(in, table, DataTable::kMaxNameBytes) &&
         ReadText(in, password, DataTable::kMaxNameBytes);
}

}  // namespace

bool ReadDatabaseUpdate(const uint8_t* data, size_t length, DatabaseUpdate& update) {
  BitStream in(data, length);
  DatabaseUpdate result;
  uint8_t hasRowId = 0, count = 0;
  // The row id flag must be 0 or 1, and a cell count above kMaxDatabaseCells is refused before
  // anything is allocated.
  if (!ReadHeader(in, ID_DATABASE_UPDATE_ROW, result.table, result.password) || !in.Read(result.mode) ||
      !in.Read(hasRowId) || hasRowId > 1 || !in.Read(result.rowId) || !in.Read(count) || count > kMaxDatabaseCells)
    return false;
  result.hasRowId = hasRowId != 0;
  // A cell takes at least its name length, type and presence byte.
  if (count * 4u > in.GetNumberOfUnreadBits() / 8) return false;
  // With the 4-byte minimum, 64 cells need at least 256 unread bytes, so a short message cannot
  // make this resize allocate room it could never fill.
  result.cells.resize(count);
  for (DatabaseCellUpdate& cell : result.cells) {
    uint8_t type = 0;
    // Type bytes past ColumnType::Binary are refused before the cast to the enum.
    if (!ReadText(in, cell.columnName, DataTable::kMaxNameBytes) || !in.Read(type) ||
        type > static_cast<uint8_t>(ColumnType::Binary))
      return false;
    cell.columnType = static_cast<ColumnType>(type);
    if (!TableSerializer::DeserializeCell(in, cell.columnType, cell.cell)) return false;
  }
  update = std::move(result);
  return true;
}

bool ReadDatabaseRemoval(const uint8_t* data, size_t length, DatabaseRemoval& removal) {
  BitStream in(data, length);
  DatabaseRemoval result;
  if (!ReadHeader(in, ID_DATABASE_REMOVE_ROW, result.table, result.password) || !in.Read(result.rowId)) return false;
  removal = std::move(result);
  return true;
}

bool ReadDatabaseQuery(const uint8_t* data, size_t length, DatabaseQuery& query) {
  BitStream in(data, length);
  DatabaseQuery result;
  uint8_t columns = 0;
  uint16_t rows = 0;
  if (!ReadHeader(in, ID_DATABASE_QUERY_REQUEST, result.table, result.password) || !in.Read(columns) ||
      columns > DataTable::kMaxColumns)
    return false;
  result.columns.resize(columns);
  for (std::string& column : result.columns)
    if (!ReadText(in, column, DataTable::kMaxNameBytes)) return false;
  // Each id takes 4 bytes, so 4096 ids need 16384 unread bytes; this is checked before the resize.
  if (!in.Read(rows) || rows > kMaxDatabaseQueryRows || rows * 4u > in.GetNumberOfUnreadBits() / 8) return false;
  result.rowIds.resize(rows);
  for (uint32_t& id : result.rowIds)
    if (!in.Read(id)) return false;
  query = std::move(result);
  return true;
}

bool DatabaseClient::SendStream(const BitStream& stream, const SystemAddress& store) {
  // Reliable and ordered on channel 0, to the store only (broadcast off); false when no peer is
  // attached.
  return m_Peer && m_Peer->Send(stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, store, false);
}

bool DatabaseClient::UpdateRow(const DatabaseUpdate& update, const SystemAddress& store) {
  BitStream out;
  WriteDatabaseUpdate(out, update);
  return SendStream(out, store);
}

bool DatabaseClient::RemoveRow(const DatabaseRemoval& removal, const SystemAddress& store) {
  BitStream out;
  WriteDatabaseRemoval(out, removal);
  return SendStream(out, store);
}

bool DatabaseClient::QueryTable(const DatabaseQuery& query, const SystemAddress& store) {
  BitStream out;
  WriteDatabaseQuery(out, query);
  return SendStream(out, store);
}

}  // namespace net
