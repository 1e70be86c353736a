#pragma once
// A small table of rows and typed columns (numbers, texts, byte blobs) and
// its wire form, as the database client and the master server exchange it.
//
// Wire form (bytes, big-endian): column count (UInt16), then each column's
// type (UInt8) and name; row count (UInt32), then each row's id (UInt32)
// and, per column, a presence byte and the value: a number as a double, a
// text as UInt16 length and bytes, a blob as UInt32 length and bytes.
// Every count and length is checked against the limits below and against
// the bytes present before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

class BitStream;

enum class ColumnType : uint8_t { Numeric = 0, String = 1, Binary = 2 };

struct TableCell {
  bool isEmpty = true;
  double number = 0;
  std::string text;
  std::vector<uint8_t> bytes;

  void Clear() { *this = TableCell(); }
  void SetNumber(double value) { Clear(); isEmpty = false; number = value; }
  void SetText(const std::string& value) { Clear(); isEmpty = false; text = value; }
  void SetBytes(const void* data, size_t count);
  bool operator==(const TableCell& o) const {
    return isEmpty == o.isEmpty && number == o.number && text == o.text && bytes == o.bytes;
  }
};

struct TableColumn {
  std::string name;
  ColumnType type = ColumnType::Numeric;
};

struct TableRow {
  uint32_t rowId = 0;
  std::vector<TableCell> cells;  // one per column
};

class DataTable {
 public:
  static constexpr uint32_t kMaxColumns = 64;
  static constexpr uint32_t kMaxRows = 65536;
  static constexpr uint32_t kMaxTextBytes = 4096;
  static constexpr uint32_t kMaxBinaryBytes = 65536;
  static constexpr uint32_t kMaxNameBytes = 255;

  // The new column's index, or -1 past the limit.
  int AddColumn(const std::string& name, ColumnType type);
  int ColumnIndex(const std::string& name) const;
  // A row with empty cells, or null past the limit.
  TableRow* AddRow(uint32_t rowId);
  TableRow* FindRow(uint32_t rowId);
  bool RemoveRow(uint32_t rowId);
  void Clear() { m_Columns.clear(); m_Rows.clear(); }

  const std::vector<TableColumn>& GetColumns() const { return m_Columns; }
  const std::vector<TableRow>& GetRows() const { return m_Rows; }
  std::vector<TableRow>& GetRows() { return m_Rows; }

 private:
  std::vector<TableColumn> m_Columns;
  std::vector<TableRow> m_Rows;
};

namespace TableSerializer {
void SerializeTable(const DataTable& table, BitStream& out);
// False (and an empty table) when the bytes are malformed or exceed a limit.
bool DeserializeTable(BitStream& in, DataTable& table);
bool DeserializeTable(const uint8_t* data, size_t length, DataTable& table);

// One cell of a known type, and a short text (UInt16 length, bytes), shared
// with the database messages.
void SerializeCell(const TableCell& cell, ColumnType type, BitStream& out);
bool DeserializeCell(BitStream& in, ColumnType type, TableCell& cell);
void WriteText(BitStream& out, const std::string& text);
bool ReadText(BitStream& in, std::string& text, uint32_t maxBytes);
}  // namespace TableSerializer

}  // namespace net
