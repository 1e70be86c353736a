/*
 * Implements the table's row and column bookkeeping and its wire form. Each row keeps one cell per
 * column, and AddColumn extends every existing row to keep that shape. Serializing writes the
 * columns, then each row's id and one cell per column. Deserializing first clears the caller's
 * table, then reads into a scratch table and moves it in only when everything has parsed, so a
 * failure leaves the caller's table empty.
 */
#include "Platform/Net/TableSerializer.h"

#include <algorithm>

#include "Platform/Net/BitStream.h"

namespace net {

void TableCell::SetBytes(const void* data, size_t count) {
  // Clearing first makes a cell that held a number or text keep only the bytes.
  Clear();
  isEmpty = false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes.assign(p, p + count);
}

int DataTable::AddColumn(const std::string& name, ColumnType type) {
  if (m_Columns.size() >= kMaxColumns) return -1;
  // Names are cut to the limit, so a serialized name always passes the reader's length check.
  m_Columns.push_back({name.substr(0, kMaxNameBytes), type});
  // Each existing row gains one empty cell, so cells stay aligned with the columns.
  for (TableRow& row : m_Rows) row.cells.emplace_back();
  return static_cast<int>(m_Columns.size()) - 1;
}

int DataTable::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < m_Columns.size(); ++i)
    if (m_Columns[i].name == name) return static_cast<int>(i);
  return -1;
}

TableRow* DataTable::AddRow(uint32_t rowId) {
  if (m_Rows.size() >= kMaxRows) return nullptr;
  // Row ids are not checked for duplicates; FindRow and RemoveRow act on the first row with a
  // matching id.
  m_Rows.push_back({rowId, std::vector<TableCell>(m_Columns.size())});
  // The pointer refers into the row vector, so a later AddRow that reallocates moves the rows it
  // points into.
  return &m_Rows.back();
}

TableRow* DataTable::FindRow(uint32_t rowId) {
  for (TableRow& row : m_Rows)
    if (row.rowId == rowId) return &row;
  return nullptr;
}

bool DataTable::RemoveRow(uint32_t rowId) {
  const auto it = std::find_if(m_Rows.begin(), m_Rows.end(), [rowId](const TableRow& r) { return r.rowId == rowId; });
  if (it == m_Rows.end()) return false;
  m_Rows.erase(it);
  return true;
}

namespace TableSerializer {

void WriteText(BitStream& out, const std::string& text) {
  // Texts longer than 65535 bytes are cut, so the 16-bit length always matches the bytes written.
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF));
  out.Write(length);
  out.WriteBytes(text.data(), length);
}

bool ReadText(BitStream& in, std::string& text, uint32_t maxBytes) {
  uint16_t length = 0;
  // The length is checked against the limit and against the whole bytes remaining before the
  // string is allocated.
  if (!in.Read(length) || length > maxBytes || length > in.GetNumberOfUnreadBits() / 8) return false;
  std::string value(length, '\0');
  if (!in.ReadBytes(value.data(), length)) return false;
  // The caller's text is replaced only on success.
  text = std::move(value);
  return true;
}

void SerializeCell(const TableCell& cell, ColumnType type, BitStream& out) {
  // The presence byte is 0 or 1; the reader refuses any other value.
  out.Write(static_cast<uint8_t>(cell.isEmpty ? 0 : 1));
  if (cell.isEmpty) return;
  switch (type) {
    case ColumnType::Numeric: out.Write(cell.number); break;
    // Texts are cut to the table limit when written, because the reader refuses anything longer.
    case ColumnType::String: WriteText(out, cell.text.substr(0, DataTable::kMaxTextBytes)); break;
    case ColumnType::Binary: {
      // Blobs are cut to the table limit for the same reason, and the count written matches the
      // bytes written.
      const uint32_t count = static_cast<uint32_t>(std::min<size_t>(cell.bytes.size(), DataTable::kMaxBinaryBytes));
      out.Write(count);
      out.WriteBytes(cell.bytes.data(), count);
      break;
    }
  }
}

bool DeserializeCell(BitStream& in, ColumnType type, TableCell& cell) {
  uint8_t present = 0;
  if (!in.Read(present) || present > 1) return false;
  // Clearing first means no field of a previous value survives, and an absent cell stays empty.
  cell.Clear();
  if (!present) return true;
  cell.isEmpty = false;
  switch (type) {
    case ColumnType::Numeric: return in.Read(cell.number);
    case ColumnType::String: return ReadText(in, cell.text, DataTable::kMaxTextBytes);
    case ColumnType::Binary: {
      uint32_t count = 0;
      if (!in.Read(count) || count > DataTable::kMaxBinaryBytes || count > in.GetNumberOfUnreadBits() / 8) return false;
      cell.bytes.resize(count);
      return in.ReadBytes(cell.bytes.data(), count);
    }
  }
  // Reached only for a type value outside the enumeration.
  return false;
}

void SerializeTable(const DataTable& table, BitStream& out) {
  const auto& columns = table.GetColumns();
  out.Write(static_cast<uint16_t>(columns.size()));
  for (const TableColumn& column : columns) {
    out.Write(static_cast<uint8_t>(column.type));
    WriteText(out, column.name);
  }
  out.Write(static_cast<uint32_t>(table.GetRows().size()));
  for (const TableRow& row : table.GetRows()) {
    out.Write(row.rowId);
    // A row with fewer cells than columns writes the missing cells as empty.
    for (size_t c = 0; c < columns.size(); ++c)
      SerializeCell(c < row.cells.size() ? row.cells[c] : TableCell(), columns[c].type, out);
  }
}

bool DeserializeTable(BitStream& in, DataTable& table) {
  // The caller's table is cleared up front, so every false return below leaves it empty.
  table.Clear();
  DataTable result;
  uint16_t columnCount = 0;
  if (!in.Read(columnCount) || columnCount > DataTable::kMaxColumns) return false;
  for (uint16_t i = 0; i < columnCount; ++i) {
    uint8_t type = 0;
    std::string name;
    // Only types up to Binary are accepted, so the cast below always gives a named column type.
    if (!in.Read(type) || type > static_cast<uint8_t>(ColumnType::Binary) || !ReadText(in, name, DataTable::kMaxNameBytes))
      return false;
    // AddColumn cannot fail here, because the column count is at most kMaxColumns and names are at
    // most kMaxNameBytes.
    result.AddColumn(name, static_cast<ColumnType>(type));
  }
  uint32_t rowCount = 0;
  if (!in.Read(rowCount) || rowCount > DataTable::kMaxRows) return false;
  // Each row takes at least its id and a presence byte per column.
  const uint64_t leastRowBytes = 4 + static_cast<uint64_t>(columnCount);
  // The product is taken in 64 bits and is at most 65536 × 68, so it cannot overflow. For example,
  // 10 rows of 3 columns need at least 10 × 7 = 70 bytes.
  if (rowCount * leastRowBytes > in.GetNumberOfUnreadBits() / 8) return false;
  const auto& columns = result.GetColumns();
  for (uint32_t r = 0; r < rowCount; ++r) {
    uint32_t rowId = 0;
    if (!in.Read(rowId)) return false;
    // AddRow cannot return null here, because rowCount is at most kMaxRows and result starts
    // empty. Each new row already has one cell per column.
    TableRow* row = result.AddRow(rowId);
    for (size_t c = 0; c < columns.size(); ++c)
      if (!DeserializeCell(in, columns[c].type, row->cells[c])) return false;
  }
  // The scratch table is moved into the caller's only after every row has parsed.
  table = std::move(result);
  return true;
}

bool DeserializeTable(const uint8_t* data, size_t length, DataTable& table) {
  BitStream in(data, length);
  return DeserializeTable(in, table);
}

}  // namespace TableSerializer
}  // namespace net
