/*
 * Pump drains the peer and sends update, removal and query messages to their handlers by first
 * byte; each handler parses with the net reader and drops the message silently when parsing fails.
 * Tables are created on first use with a fixed column layout, row ids come from one counter shared
 * by all tables, and m_Owners maps each row id to the address that created it, which Update and
 * Remove check before touching a row.
 */
#include "Tests/Support/MasterServerDouble.h"

#include "Platform/Net/BitStream.h"

namespace korvo_test {

namespace {

// Columns 0 to 3, all numeric; no message can write them, because Update copies only into columns
// 4 to 11.
const char* const kStoreColumns[] = {"Row id", "System address", "Last update", "Owner port"};
// Columns 4 to 11, paired index for index with kHostTypes; TableFor adds the GUID column after
// them as column 12.
const char* const kHostCells[] = {"NAT",           "Game name", "Connected players", "Player limit", "Password protected",
                                  "IP address",    "Port",      "Comment"};
const net::ColumnType kHostTypes[] = {net::ColumnType::Numeric, net::ColumnType::String, net::ColumnType::Numeric,
                                      net::ColumnType::Numeric, net::ColumnType::Numeric, net::ColumnType::Binary,
                                      net::ColumnType::Numeric, net::ColumnType::String};

}  // namespace

// operator[] creates an empty table on first use, and an empty column list marks it as new, so the
// thirteen columns are added once per game type.
net::DataTable& MasterServerDouble::TableFor(const std::string& gameType) {
  net::DataTable& table = m_Tables[gameType];
  if (table.GetColumns().empty()) {
    for (const char* name : kStoreColumns) table.AddColumn(name, net::ColumnType::Numeric);
    for (int i = 0; i < 8; ++i) table.AddColumn(kHostCells[i], kHostTypes[i]);
    table.AddColumn("GUID", net::ColumnType::String);
  }
  return table;
}

const net::DataTable* MasterServerDouble::FindTable(const std::string& gameType) const {
  const auto it = m_Tables.find(gameType);
  return it == m_Tables.end() ? nullptr : &it->second;
}

net::TableRow& MasterServerDouble::AddRow(const std::string& gameType) {
  // The id counter is shared by every game type, so ids start at 1 and are unique across the whole
  // double; cell 0 mirrors the id.
  net::TableRow* row = TableFor(gameType).AddRow(m_NextRowId++);
  row->cells[0].SetNumber(row->rowId);
  return *row;
}

void MasterServerDouble::Reply(const net::BitStream& out, const net::SystemAddress& to) {
  m_Peer->Send(out, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, to, false);
}

void MasterServerDouble::Update(const net::Packet& packet) {
  net::DatabaseUpdate update;
  if (!net::ReadDatabaseUpdate(packet.data, packet.length, update)) return;
  ++m_Updates;
  net::DataTable& table = TableFor(update.table);
  net::TableRow* row = nullptr;
  // A row id sent by any address other than the one that registered it ends the handling with no
  // reply; a matching owner whose row is not in this table falls through to creating a new row.
  if (update.hasRowId) {
    const auto owner = m_Owners.find(update.rowId);
    if (owner == m_Owners.end() || owner->second != packet.systemAddress) return;
    row = table.FindRow(update.rowId);
  }
  const bool created = row == nullptr;
  if (created) {
    row = &AddRow(update.table);
    m_Owners[row->rowId] = packet.systemAddress;
    row->cells[1].SetNumber(packet.systemAddress.binaryAddress);
    row->cells[3].SetNumber(packet.systemAddress.port);
    row->cells[12].SetText(packet.guid.ToString());
  }
  for (const net::DatabaseCellUpdate& cell : update.cells) {
    const int column = table.ColumnIndex(cell.columnName);
    // Only host cells 4 to 11 whose type matches the column's declared type are copied; any other
    // index, or a type mismatch, leaves the cell as it was.
    if (column >= 4 && column < 12 && table.GetColumns()[column].type == cell.columnType)
      row->cells[column] = cell.cell;
  }
  // Only a newly created row gets an answer, byte 200 then the row id; updates of an existing row
  // get none.
  if (created) {
    net::BitStream out;
    out.Write(static_cast<uint8_t>(200));
    out.Write(row->rowId);
    Reply(out, packet.systemAddress);
  }
}

void MasterServerDouble::Remove(const net::Packet& packet) {
  net::DatabaseRemoval removal;
  if (!net::ReadDatabaseRemoval(packet.data, packet.length, removal)) return;
  const auto owner = m_Owners.find(removal.rowId);
  if (owner == m_Owners.end() || owner->second != packet.systemAddress) return;
  ++m_Removals;
  m_Owners.erase(owner);
  // The owner entry is erased even when no table of that name exists, so the same id cannot be
  // removed twice.
  if (auto it = m_Tables.find(removal.table); it != m_Tables.end()) it->second.RemoveRow(removal.rowId);
}

void MasterServerDouble::Query(const net::Packet& packet) {
  net::DatabaseQuery query;
  if (!net::ReadDatabaseQuery(packet.data, packet.length, query)) return;
  ++m_Queries;
  net::BitStream out;
  // The password is checked first, so a wrong password gets the incorrect-password reply even for
  // an unknown table.
  if (query.password != m_Password) {
    out.Write(static_cast<uint8_t>(net::ID_DATABASE_INCORRECT_PASSWORD));
  } else if (const net::DataTable* table = FindTable(query.table)) {
    out.Write(static_cast<uint8_t>(net::ID_DATABASE_QUERY_REPLY));
    net::TableSerializer::SerializeTable(*table, out);
  } else {
    out.Write(static_cast<uint8_t>(net::ID_DATABASE_UNKNOWN_TABLE));
  }
  Reply(out, packet.systemAddress);
}

void MasterServerDouble::Pump() {
  while (net::Packet* packet = m_Peer->Receive()) {
    if (packet->length > 0) {
      switch (packet->data[0]) {
        case net::ID_DATABASE_UPDATE_ROW: Update(*packet); break;
        case net::ID_DATABASE_REMOVE_ROW: Remove(*packet); break;
        case net::ID_DATABASE_QUERY_REQUEST: Query(*packet); break;
        default: break;
      }
    }
    m_Peer->DeallocatePacket(packet);
  }
}

std::vector<std::string> MasterServerDouble::DescribeRows() const {
  std::vector<std::string> lines;
  for (const auto& table : m_Tables) {
    const std::vector<net::TableColumn>& columns = table.second.GetColumns();
    for (const net::TableRow& row : table.second.GetRows()) {
      std::string line = "row " + table.first + " " + std::to_string(row.rowId) + ":";
      // Walks only the host cells 4 to 11, and stops early if the row's cells or the table's
      // columns run out first.
      for (size_t c = 4; c < 12 && c < row.cells.size() && c < columns.size(); ++c) {
        const net::TableCell& cell = row.cells[c];
        std::string value;
        if (cell.isEmpty) {
          value = "-";
        } else if (columns[c].type == net::ColumnType::Numeric) {
          value = std::to_string(static_cast<long long>(cell.number));
        } else if (columns[c].type == net::ColumnType::String) {
          value = cell.text;
        } else {
          // Example: 32 bytes holding "ab" then zeros, then "cd" then zeros, print as "ab,cd";
          // each 16-byte slot ends at its first zero byte, and an all-zero slot adds an empty
          // entry.
          for (size_t slot = 0; slot < cell.bytes.size(); slot += 16) {
            std::string text;
            for (size_t i = slot; i < slot + 16 && i < cell.bytes.size() && cell.bytes[i] != 0; ++i)
              text += static_cast<char>(cell.bytes[i]);
            value += (slot ? "," : "") + text;
          }
        }
        line += (c == 4 ? " " : "; ") + columns[c].name + "=" + value;
      }
      lines.push_back(line);
    }
  }
  return lines;
}

void MasterServerDouble::SendRedirect(const net::SystemAddress& to, const net::SystemAddress& master,
                                      const net::SystemAddress& facilitator) {
  net::BitStream out;
  // Byte 201, then the master address, then the facilitator address.
  out.Write(static_cast<uint8_t>(201));
  out.Write(master);
  out.Write(facilitator);
  Reply(out, to);
}

void MasterServerDouble::SendText(const net::SystemAddress& to, const std::string& text) {
  net::BitStream out;
  // Byte 202, a 32-bit length, then the characters with no terminator.
  out.Write(static_cast<uint8_t>(202));
  out.Write(static_cast<int32_t>(text.size()));
  out.WriteBytes(text.data(), text.size());
  Reply(out, to);
}

}  // namespace korvo_test
